#pragma once
// The hider's warnings in a hide match: a red pulse at the screen's edge toward a seeker bot
// that has just started after the player, and a small arrow at the edge toward each seeker
// bot off screen. Both follow the player's Alerts switch; the pulse also keeps still under
// Reduced motion.
#include <cstdint>
#include <vector>

#include "core/camera.h"
#include "core/component.h"
#include "core/fields.h"
#include "core/match_hud.h"
#include "core/math.h"
#include "core/ref.h"
#include "core/widget_image.h"

namespace vorla {

// Where a mark toward a point goes on a screen (pixels, y down): on the border of the screen
// shrunk by `margin`, along the line from the centre, turned to point outward (degrees
// clockwise from +x). `behind`: the point is behind the camera, so the way to it is
// mirrored. `offScreen` is false when the point shows on the screen.
struct EdgeMark {
    bool offScreen = false;
    Vec2 at;
    float angle = 0;
};
EdgeMark EdgeToward(Vec2 screen, Vec2 point, bool behind, float margin);

// The pixel a world point falls on, as the renderer projects it through the camera object
// (its +z forward) with its vertical field of view; false when the point is behind it.
bool ProjectToScreen(const SceneObject& camera, const Camera& lens, Vec3 world, Vec2 screen,
                     Vec2* out);

class SeekBot;

class ChaseAlerts : public Component, public ChaseAlertHud {
public:
    static ChaseAlerts* instance;

    ChaseAlerts() { bots_.reserve(8); }

    // The glow at the edge; drawn only while it fades.
    Ref<Image> Pulse;
    // One child per arrow ("Arrow0", ...), each with a "Wedge" image that turns toward its
    // seeker; there are as many arrows shown as seekers off screen, up to the children.
    Ref<SceneObject> Arrows;
    float PulseSeconds = 0.8f;

    static void Describe(Fields<ChaseAlerts>& f) {
        f.Add("Pulse", &ChaseAlerts::Pulse);
        f.Add("Arrows", &ChaseAlerts::Arrows);
        f.Add("PulseSeconds", &ChaseAlerts::PulseSeconds);
    }

    ~ChaseAlerts() override;
    void OnCreate() override;
    void LateTick() override;

    // A seeker started after the player: the pulse toward it, unless motion is reduced.
    // True when the alert's sound should play: not again within half a second, so two
    // seekers turning at once sound once.
    bool OnChaseAlert(const SceneObject& seeker) override;
    // How many alerts came, pulsed or not.
    int Raised() const { return raised_; }

private:
    bool Watching() const;
    bool Mark(Vec3 world, float margin, EdgeMark* out) const;
    float pulseLeft_ = 0;
    float quietLeft_ = 0;
    std::vector<const SeekBot*> bots_;
    bool botsFound_ = false;
    uint64_t botsEpoch_ = 0;  // the structure epoch bots_ was found at
    int raised_ = 0;
};

}  // namespace vorla
