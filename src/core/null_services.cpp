// The null back ends of core/services.h. Each answers as the game's rules want a missing
// outside service to answer: nothing found, nothing loaded, no callback ever, defaults read.
#include <memory>

#include "core/ads.h"
#include "core/analytics.h"
#include "core/attribution.h"
#include "core/audio.h"
#include "core/controls.h"
#include "core/engine.h"
#include "core/graphics.h"
#include "core/navigation.h"
#include "core/physics.h"
#include "core/pool.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/remote_config.h"
#include "core/services.h"
#include "core/widget_service.h"

namespace vorla {

namespace {

class NullPhysics final : public Physics {
public:
    // Physics::GetMask skips negative layers, so every mask built from names through this service
    // comes out 0.
    int NameToLayer(std::string_view) const override { return -1; }

protected:
    // The hit is left alone because Linecast, LinecastFan and Raycast have already reset it before
    // they get here.
    bool CastRay(Vec3, Vec3, float, RaycastHit*, LayerMask, QueryTriggers) override {
        return false;
    }
    // RaycastAllInto empties the vector before this call, so adding nothing is a complete answer.
    // OverlapBoxInto does the same for AllInBox.
    void CastRayAll(Vec3, Vec3, float, LayerMask, QueryTriggers,
                    std::vector<RaycastHit>&) override {}
    bool AnyInBox(Vec3, Vec3, Quat, LayerMask, QueryTriggers) override { return false; }
    void AllInBox(Vec3, Vec3, Quat, LayerMask, QueryTriggers, std::vector<Collider*>&) override {}

private:
    // No collider is kept, which leaves Unregister nothing to remove.
    void Register(Collider&) override {}
    void Unregister(Collider&) override {}
    // The mover stays where it is. The unobstructed move is in CharacterMover::Move, and runs only
    // when the mover holds no physics service at all.
    void MoveCharacter(CharacterMover&, Vec3) override {}
};

class NullNavigation final : public Navigation {
public:
    bool SamplePosition(Vec3, NavMeshHit* hit, float, int) override {
        // Resetting the hit keeps the promise that hit->hit is false on failure, even when the
        // caller reuses a struct from an earlier query. A null hit is accepted.
        if (hit != nullptr) *hit = {};
        return false;
    }
    bool Raycast(Vec3, Vec3, NavMeshHit* hit, int) override {
        if (hit != nullptr) *hit = {};
        return false;
    }
    // Even the names NavAreaFromName knows get -1 here.
    int GetAreaFromName(std::string_view) const override { return -1; }
    bool CalculatePath(Vec3, Vec3, int, std::vector<Vec3>* corners) override {
        // Clearing matters for a caller that reuses one vector: the corners of an earlier path
        // would otherwise survive the failed query.
        if (corners != nullptr) corners->clear();
        return false;
    }
    bool HasMesh() const override { return false; }
    // A null back end leaves NavMeshAgent on its own fallbacks: SetDestination returns false,
    // hasPath is false, and Warp sets the object's position directly.
    std::unique_ptr<NavAgentBackend> AttachAgent(NavMeshAgent&) override { return nullptr; }
};

// Nothing is drawn, so nothing is found: every handle is none.
class NullGraphics final : public Graphics {
public:
    MaterialHandle CreateMaterial(const MaterialDesc&) override { return {}; }
    MaterialHandle DefineMaterial(std::string_view, const MaterialDesc&) override { return {}; }
    MaterialHandle FindMaterial(std::string_view) const override { return {}; }
    MeshHandle FindMesh(std::string_view) const override { return {}; }
    // The hunt flag is remembered although nothing is drawn, so code that sets the view and reads
    // it back sees its own setting.
    void SetHuntView(bool on) override { hunt_ = on; }
    bool HuntView() const override { return hunt_; }

private:
    bool hunt_ = false;
};

// An empty sound bank with no sources: nothing plays, and nothing is ever busy.
class NullAudio final : public Audio {
public:
    AudioClip FindClip(std::string_view) const override { return {}; }
    std::string_view ClipName(AudioClip) const override { return {}; }
    // A caller that waits for a clip's length to pass waits no time at all.
    double ClipLength(AudioClip) const override { return 0; }
    // The calls below ignore their source number, so a caller can hand this -1 back to them
    // without testing it first.
    int CreateSource(std::string_view) override { return -1; }
    void ReleaseSource(int) override {}
    void SetClip(int, AudioClip) override {}
    void SetVolume(int, float) override {}
    void SetLoop(int, bool) override {}
    void Play(int) override {}
    void PlayOneShot(int, AudioClip) override {}
    bool IsPlaying(int) const override { return false; }
    // A reference has to refer to something, so a real generator lives here. Its callers share it,
    // and each draw advances the sequence for the others.
    Random& Rng() override { return rng_; }

private:
    Random rng_;
};

// No screen: nothing is laid out and no tap lands.
class NullWidgets final : public Widgets {
public:
    Vec2 ScreenSize() const override { return {}; }
    // The box is not written, so a caller must test the result before reading it.
    bool BoxOf(const SceneObject&, ScreenBox&) const override { return false; }
    bool TapAt(Vec2) override { return false; }
    bool Tap(const SceneObject&) override { return false; }
};

class NullPools final : public ObjectPools {
public:
    // Callers must be ready for null: no object is made, whatever name, place or parent is asked
    // for.
    SceneObject* Spawn(std::string_view, std::string_view, Vec3, Quat, SceneObject*) override {
        return nullptr;
    }
    // Nothing was spawned by a pool, so whatever is handed back is destroyed, as the pools do
    // with an object they do not know.
    void Despawn(SceneObject* object) override {
        // The null test comes first, so handing back nothing does not touch the engine. Any other
        // object needs a running engine to destroy it.
        if (object != nullptr) Engine::Get().Destroy(object);
    }
    // The name plays no part; both forms end in the same destruction.
    void Despawn(std::string_view, SceneObject* object) override { Despawn(object); }
    bool IsSpawned(const SceneObject*) const override { return false; }
};

// Writes are dropped and reads return the caller's own fallback: after SetInt with 5, GetInt with
// a fallback of 1 still gives 1.
class NullPrefs final : public Prefs {
public:
    bool HasKey(std::string_view) const override { return false; }
    int GetInt(std::string_view, int absent) const override { return absent; }
    void SetInt(std::string_view, int) override {}
    float GetFloat(std::string_view, float absent) const override { return absent; }
    void SetFloat(std::string_view, float) override {}
    std::string GetString(std::string_view, std::string_view absent) const override {
        // Copied into a string of its own, so the result does not depend on how long the caller's
        // view stays valid.
        return std::string(absent);
    }
    void SetString(std::string_view, std::string_view) override {}
};

// Handlers are dropped, not stored, so Unsubscribe has nothing to undo. Loading changes nothing
// either: both ready queries stay false afterwards, and a caller that polls them for an ad needs
// another way out.
class NullAds final : public AdMediation {
public:
    void OnSdkInitialized(const Component&, std::function<void()>) override {}
    void Subscribe(const Component&, AdEvent, AdHandler) override {}
    void Unsubscribe(const Component&) override {}
    void SetSdkKey(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void InitializeSdk() override {}
    void CreateBanner(const std::string&, BannerPosition) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) const override { return false; }
    void ShowInterstitial(const std::string&) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) const override { return false; }
    void ShowRewardedAd(const std::string&) override {}
};

class NullAppOpenAds final : public AppOpenAds {
public:
    void Initialize(const Component&, std::function<void()>) override {}
    // The handler is not called with an error either, so a caller sees neither an ad nor a
    // failure.
    void Load(const Component&, const std::string&, ScreenOrientation, const AdRequest&,
              std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)>) override {}
};

class NullAttribution final : public AttributionService {
public:
    void SendEvent(const std::string&, const std::map<std::string, std::string>&) override {}
};

class NullAnalytics final : public AnalyticsService {
public:
    // The callback never runs, so whatever a caller starts from inside it stays unstarted.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    // An empty optional means no failure: a dropped event looks to the caller like one that was
    // accepted, and sets off no error handling. The other overloads and SetUserProperty answer the
    // same way.
    ServiceFailure LogEvent(const std::string&) override { return std::nullopt; }
    ServiceFailure LogEvent(const std::string&, const std::string&, int64_t) override {
        return std::nullopt;
    }
    ServiceFailure LogEvent(const std::string&, const std::string&, double) override {
        return std::nullopt;
    }
    ServiceFailure LogEvent(const std::string&, const std::vector<EventParameter>&) override {
        return std::nullopt;
    }
    ServiceFailure SetUserProperty(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string PurchaseEventName() const override { return {}; }
    std::string CurrencyParameterName() const override { return {}; }
    std::string ValueParameterName() const override { return {}; }
};

// Settings are not remembered: Alerts() is still false after SetAlerts(true). BeginRebind starts
// nothing, so Rebinding() stays false and there is no capture to cancel.
class NullControls final : public Controls {
public:
    std::string Binding(InputEvent::Device, Action, int) const override { return {}; }
    void BeginRebind(InputEvent::Device, Action, int) override {}
    void CancelRebind() override {}
    bool Rebinding() const override { return false; }
    void ResetBindings() override {}
    bool Alerts() const override { return false; }
    void SetAlerts(bool) override {}
    bool ReducedMotion() const override { return false; }
    void SetReducedMotion(bool) override {}
};

class NullRemoteConfig final : public RemoteConfigService {
public:
    // These defaults are not kept. GetValue returns a default-constructed setting for every key,
    // including keys named here.
    void SetDefaultsAsync(const ConfigDefaults&) override {}
    // The completion callback is dropped, so work that must happen without a fetch cannot hang on
    // it.
    void FetchAsync(double, std::function<void(const FetchRequest&)>) override {}
    void FetchAndActivateAsync() override {}
    ConfigInfo Info() const override { return {}; }
    RemoteSetting GetValue(const std::string&) const override { return {}; }
};

}  // namespace

// Each specialization below hands out a function-local static, built on the first call and kept
// until the program exits. Callers share that one instance, so anything it stores carries over
// from one user to the next.
template <>
Physics& NullService<Physics>() {
    static NullPhysics s;
    return s;
}
template <>
Navigation& NullService<Navigation>() {
    static NullNavigation s;
    return s;
}
// The hunt flag lives as long as this instance; a later user finds it as the last one left it.
template <>
Graphics& NullService<Graphics>() {
    static NullGraphics s;
    return s;
}
template <>
Audio& NullService<Audio>() {
    static NullAudio s;
    return s;
}
template <>
Widgets& NullService<Widgets>() {
    static NullWidgets s;
    return s;
}
template <>
ObjectPools& NullService<ObjectPools>() {
    static NullPools s;
    return s;
}
template <>
Prefs& NullService<Prefs>() {
    static NullPrefs s;
    return s;
}
// The settings type serves as its own null back end. It is returned by mutable reference, so
// changes made through it stay visible to later callers.
template <>
AdSettings& NullService<AdSettings>() {
    static AdSettings s;
    return s;
}
template <>
AdMediation& NullService<AdMediation>() {
    static NullAds s;
    return s;
}
template <>
AppOpenAds& NullService<AppOpenAds>() {
    static NullAppOpenAds s;
    return s;
}
template <>
AttributionService& NullService<AttributionService>() {
    static NullAttribution s;
    return s;
}
template <>
AnalyticsService& NullService<AnalyticsService>() {
    static NullAnalytics s;
    return s;
}
template <>
RemoteConfigService& NullService<RemoteConfigService>() {
    static NullRemoteConfig s;
    return s;
}

template <>
Controls& NullService<Controls>() {
    static NullControls s;
    return s;
}

}  // namespace vorla
