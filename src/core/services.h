#pragma once
// Every service the game uses, in one list. Each is an interface declared in core/ and is
// always there: the host installs its real back end, or a null one where it has none (no
// window, no sound card, a test that does not need it), and core holds a null of each for
// whatever the host left out. So the game never asks whether a service exists.
//
// A new service joins by its interface going into the list and its null back end into
// core/null_services.cpp.
#include <cstddef>
#include <type_traits>

namespace vorla {

class Physics;
class Navigation;
class Graphics;
class Audio;
class Widgets;
class ObjectPools;
class Prefs;
struct AdSettings;
class AdMediation;
class AppOpenAds;
class AttributionService;
class AnalyticsService;
class RemoteConfigService;
class Controls;

template <class... S>
struct ServiceList {
    template <class T>
    static constexpr bool Has = (std::is_same_v<T, S> || ...);
    static constexpr size_t kCount = sizeof...(S);
    // The service's place in the list: the engine keeps the installed ones in a plain array,
    // so a lookup in the middle of a frame is one load.
    template <class T>
    requires Has<T>
    static constexpr size_t IndexOf = [] {
        size_t i = 0;
        // Counts the services before T: the fold stops at T.
        static_cast<void>(((std::is_same_v<T, S> ? false : (++i, true)) && ...));
        return i;
    }();
};

// One a line, so that a service joins with a line of its own.
// clang-format off
using GameServices = ServiceList<
    Physics,
    Navigation,
    Graphics,
    Audio,
    Widgets,
    ObjectPools,
    Prefs,
    AdSettings,
    AdMediation,
    AppOpenAds,
    AttributionService,
    AnalyticsService,
    RemoteConfigService,
    Controls>;
// clang-format on

template <class S>
concept GameService = GameServices::Has<S>;

// The null back end of a service: every query finds nothing, every request goes unanswered,
// every write is forgotten.
template <GameService S>
S& NullService();

}  // namespace vorla
