#include "ui/chase_alerts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/camera_follow.h"
#include "actors/seek_bot.h"
#include "core/controls.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "core/widget_rect.h"
#include "core/widget_service.h"
#include "entity/base_entity.h"
#include "flow/game_manager.h"

namespace vorla {

namespace {

constexpr float kPi = 3.14159265358979f;
// The renderer keeps the reference width of a phone held upright in view (see its
// projection); narrower windows get a wider vertical angle.
constexpr float kReferenceAspect = 540.0f / 960.0f;

void Place(SceneObject& o, Vec2 screen, Vec2 at) {
    if (auto* r = o.GetComponent<WidgetRect>()) {
        const Vec2 f(at.x / std::max(screen.x, 1.0f), at.y / std::max(screen.y, 1.0f));
        r->anchorMin = f;
        r->anchorMax = f;
        r->offset = Vec2();
    }
}

}  // namespace

EdgeMark EdgeToward(Vec2 screen, Vec2 point, bool behind, float margin) {
    EdgeMark m;
    const Vec2 centre = screen * 0.5f;
    const Vec2 half(std::max(centre.x - margin, 1.0f), std::max(centre.y - margin, 1.0f));
    Vec2 d = point - centre;
    if (behind) d = Vec2(-d.x, -d.y);
    // A seeker still in sight at the very edge needs no arrow; one out of sight gets its
    // arrow inset, whole on screen.
    m.offScreen = behind || std::fabs(d.x) > centre.x || std::fabs(d.y) > centre.y;
    if (d.SqrMagnitude() < 1e-6f) d = Vec2(0, 1);  // straight behind: toward the bottom
    const float sx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
    const float sy = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
    m.at = centre + d * std::min(sx, sy);
    m.angle = std::atan2(d.y, d.x) * 180.0f / kPi;
    return m;
}

bool ProjectToScreen(const SceneObject& camera, const Camera& lens, Vec3 world, Vec2 screen,
                     Vec2* out) {
    const Vec3 v = Quat::Inverse(camera.Rotation()) * (world - camera.Position());
    const float aspect = std::max(screen.x, 1.0f) / std::max(screen.y, 1.0f);
    float halfTan = std::tan(lens.fieldOfView * kPi / 360.0f);
    if (aspect < kReferenceAspect) halfTan = halfTan * kReferenceAspect / aspect;
    const bool front = v.z > 1e-4f;
    const float z = front ? v.z : std::max(std::fabs(v.z), 1e-4f);
    const float nx = v.x / (z * halfTan * aspect);
    const float ny = v.y / (z * halfTan);
    *out = Vec2((nx + 1) * 0.5f * screen.x, (1 - ny) * 0.5f * screen.y);
    return front;
}

ChaseAlerts* ChaseAlerts::instance = nullptr;

ChaseAlerts::~ChaseAlerts() {
    if (instance == this) instance = nullptr;
    if (ChaseAlertHud::instance == this) ChaseAlertHud::instance = nullptr;
}

void ChaseAlerts::OnCreate() {
    instance = this;
    ChaseAlertHud::instance = this;
    pulseLeft_ = 0;
    if (Image* pulse = Pulse.get()) pulse->Object().SetActive(false);
    if (SceneObject* arrows = Arrows.get()) {
        for (SceneObject* a : arrows->Children())
            a->SetActive(false);
    }
}

bool ChaseAlerts::Watching() const {
    const GameManager* game = GameManager::instance;
    if (game == nullptr || game->m_ControlType != ControlType::Hide || !game->IsGameRunning() ||
        !Engine::Get().Service<Controls>().Alerts())
        return false;
    // A caught hider has the lose popup in front of it: nothing more to warn of.
    const SceneObject* hider = game->m_HideCache.get();
    const BaseEntity* player = hider != nullptr ? hider->GetComponent<BaseEntity>() : nullptr;
    return player != nullptr && !player->IsDie;
}

bool ChaseAlerts::Mark(Vec3 world, float margin, EdgeMark* out) const {
    const CameraFollow* follow = CameraFollow::instance;
    const Camera* lens = follow != nullptr ? follow->Object().GetComponent<Camera>() : nullptr;
    if (lens == nullptr) return false;
    const Vec2 screen = Engine::Get().Service<Widgets>().ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) return false;
    Vec2 at;
    const bool front = ProjectToScreen(follow->Object(), *lens, world, screen, &at);
    *out = EdgeToward(screen, at, !front, margin);
    return true;
}

bool ChaseAlerts::OnChaseAlert(const SceneObject& seeker) {
    ++raised_;
    const bool sound = quietLeft_ <= 0;
    if (sound) quietLeft_ = 0.5f;
    if (Engine::Get().Service<Controls>().ReducedMotion()) return sound;
    Image* pulse = Pulse.get();
    EdgeMark m;
    if (pulse == nullptr || !Mark(seeker.Position(), 0, &m)) return sound;
    Place(pulse->Object(), Engine::Get().Service<Widgets>().ScreenSize(), m.at);
    if (auto* r = pulse->Object().GetComponent<WidgetRect>()) r->angle = m.angle;
    pulseLeft_ = PulseSeconds;
    pulse->Object().SetActive(true);
    return sound;
}

void ChaseAlerts::LateTick() {
    quietLeft_ = std::max(0.0f, quietLeft_ - Engine::Get().DeltaTime());
    const bool watching = Watching();
    if (Image* pulse = Pulse.get()) {
        pulseLeft_ = watching ? std::max(0.0f, pulseLeft_ - Engine::Get().DeltaTime()) : 0.0f;
        const float k = PulseSeconds > 0 ? pulseLeft_ / PulseSeconds : 0.0f;
        pulse->Object().SetActive(k > 0);
        // Swells out of the edge and fades, twice as fast as it grows.
        pulse->color.a = 0.7f * k * k;
        if (auto* r = pulse->Object().GetComponent<WidgetRect>()) r->scale = 1.4f - 0.6f * k;
    }
    SceneObject* arrows = Arrows.get();
    if (arrows == nullptr) return;
    // Kept from frame to frame, so that a frame of the match allocates nothing here.
    // The search looks at every component of the scene, so its answer is kept while no object
    // died, turned on or off, changed parent or gained a component, which is what could change
    // it.
    if (watching && (!botsFound_ || botsEpoch_ != SceneObject::StructureEpoch())) {
        bots_.clear();
        Engine::Get().FindFirstMatching(
            [this](Component& c) {
                if (const auto* bot = dynamic_cast<const SeekBot*>(&c)) bots_.push_back(bot);
                return false;
            },
            false);
        botsFound_ = true;
        botsEpoch_ = SceneObject::StructureEpoch();
    }
    static const std::vector<const SeekBot*> kNone;
    const std::vector<const SeekBot*>& bots = watching ? bots_ : kNone;
    const Vec2 screen = Engine::Get().Service<Widgets>().ScreenSize();
    // Inset by a little more than half an arrow (96 units of a 540-unit short side), so the
    // whole arrow stays on screen.
    const float margin = 56.0f * std::min(screen.x, screen.y) / 540.0f;
    size_t next = 0;
    const auto& children = arrows->Children();
    for (const SeekBot* bot : bots) {
        if (next >= children.size()) break;
        EdgeMark m;
        if (!Mark(bot->Object().Position(), margin, &m) || !m.offScreen) continue;
        SceneObject* arrow = children[next++];
        Place(*arrow, screen, m.at);
        if (SceneObject* wedge = arrow->FindChild("Wedge")) {
            if (auto* r = wedge->GetComponent<WidgetRect>()) r->angle = m.angle;
        }
        arrow->SetActive(true);
    }
    for (size_t i = next; i < children.size(); ++i)
        children[i]->SetActive(false);
}

}  // namespace vorla
