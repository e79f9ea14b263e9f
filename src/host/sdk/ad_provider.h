#pragma once
// What decides how the local ad services behave: whether a load succeeds, whether a shown ad
// displays, grants its reward and closes. One provider is chosen at start-up (--ads). The
// provider answers through AdOutcomes; the ad services turn each answer into the SDK's
// notification and deliver it on the game thread at the start of a later frame. A provider
// that shows real pictures (the windowed game's demo ads) answers when the player closes
// them; the headless ones answer on a timetable or from the script.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorla {

enum class AdKind { Banner, Interstitial, Rewarded, AppOpen };
// "banner", "interstitial", "rewarded", "appopen": the names the trace and scripts use.
const char* AdKindName(AdKind kind);
bool AdKindFromName(std::string_view name, AdKind* out);

enum class AdOutcome {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Rewarded,
    RevenuePaid,
    Impression,
    Closed,
};

// One answer. `ticket` is the one the load or show was asked with.
struct AdResult {
    AdKind kind = AdKind::Interstitial;
    AdOutcome outcome = AdOutcome::Loaded;
    uint64_t ticket = 0;
    std::string message;        // LoadFailed, DisplayFailed
    int64_t revenueMicros = 0;  // RevenuePaid
};

class AdOutcomes {
public:
    virtual ~AdOutcomes() = default;
    // Delivered at the start of the first frame at least `delay` seconds of game time on,
    // and never in the frame that is delivering right now. Answers with the same delivery
    // time arrive in the order they were posted.
    virtual void Post(AdResult result, double delay) = 0;
};

class AdProvider {
public:
    virtual ~AdProvider() = default;
    void Bind(AdOutcomes& outcomes) { outcomes_ = &outcomes; }

    // Every load is answered once: Loaded or LoadFailed.
    virtual void Load(AdKind kind, uint64_t ticket) = 0;
    // A loaded full-screen ad is to be shown: Displayed or DisplayFailed, and after Displayed
    // at some point Closed, with Rewarded before it when a rewarded video grants its reward.
    virtual void Show(AdKind kind, uint64_t ticket) = 0;
    virtual void SetBannerVisible(bool visible) { (void)visible; }
    // Once a frame, on the game thread, just before the due answers are delivered; what it
    // posts with no delay arrives in that same delivery.
    virtual void Tick() {}

protected:
    AdOutcomes& Outcomes() { return *outcomes_; }

private:
    AdOutcomes* outcomes_ = nullptr;
};

}  // namespace vorla
