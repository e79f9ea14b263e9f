// The hider's warnings: where the edge arrows go for a seeker off each side, the projection
// they use, and the Alerts and Reduced motion switches over the real canvas.
#include "ui/chase_alerts.h"

#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

TEST(ChaseAlerts, AnArrowSitsAtTheEdgeTowardASeekerOffEachSide) {
    const Vec2 screen(540, 960);
    struct Case {
        const char* what;
        Vec2 point;
        bool behind;
        bool off;
        Vec2 at;
        float angle;
    };
    const Case cases[] = {
        {"right", {2000, 480}, false, true, {490, 480}, 0},
        {"left", {-300, 480}, false, true, {50, 480}, 180},
        {"above", {270, -500}, false, true, {270, 50}, -90},
        {"below", {270, 3000}, false, true, {270, 910}, 90},
        // Up and right at once: the line from the centre meets the top before the side.
        {"above right", {770, -520}, false, true, {270 + 500 * 430.0f / 1000, 50}, -63.4349f},
        {"on screen", {300, 500}, false, false, {}, 0},
        {"in sight at the very edge", {520, 500}, false, false, {}, 0},
        // Behind the camera the way is mirrored: a point above the middle means below.
        {"behind", {270, 100}, true, true, {270, 910}, 90},
    };
    for (const Case& c : cases) {
        const EdgeMark m = EdgeToward(screen, c.point, c.behind, 50);
        EXPECT_EQ(m.offScreen, c.off) << c.what;
        if (!c.off) continue;
        EXPECT_NEAR(m.at.x, c.at.x, 0.01f) << c.what;
        EXPECT_NEAR(m.at.y, c.at.y, 0.01f) << c.what;
        EXPECT_NEAR(m.angle, c.angle, 0.01f) << c.what;
    }
}

TEST(ChaseAlerts, PointsProjectAsTheCameraSeesThem) {
    SceneObject camera("Camera");
    Camera lens;
    lens.fieldOfView = 90;
    const Vec2 screen(540, 960);
    Vec2 at;
    ASSERT_TRUE(ProjectToScreen(camera, lens, Vec3(0, 0, 10), screen, &at));
    EXPECT_NEAR(at.x, 270, 1e-3f);
    EXPECT_NEAR(at.y, 480, 1e-3f);
    // With 90 degrees upright the top edge is as far up as the point is ahead; the window is
    // narrower than wide, so the sides are nearer.
    ASSERT_TRUE(ProjectToScreen(camera, lens, Vec3(0, 10, 10), screen, &at));
    EXPECT_NEAR(at.y, 0, 1e-3f);
    ASSERT_TRUE(ProjectToScreen(camera, lens, Vec3(10 * 540.0f / 960, 0, 10), screen, &at));
    EXPECT_NEAR(at.x, 540, 1e-2f);
    EXPECT_FALSE(ProjectToScreen(camera, lens, Vec3(0, 0, -5), screen, &at));
}

TEST(ChaseAlerts, TheSwitchesSilenceTheAlertAndStillThePulse) {
    UiFixture f;
    HostControls controls;
    f.Start();
    f.rt->AddService<Controls>(&controls);
    ASSERT_NE(ChaseAlerts::instance, nullptr);
    SceneObject seeker("Seeker");
    MatchOutlets outlets;
    controls.SetAlerts(false);
    outlets.OnChaseAlert(seeker);
    EXPECT_EQ(ChaseAlerts::instance->Raised(), 0);
    controls.SetAlerts(true);
    controls.SetReducedMotion(true);
    outlets.OnChaseAlert(seeker);
    EXPECT_EQ(ChaseAlerts::instance->Raised(), 1);
    EXPECT_FALSE(f.Shown("ChaseAlerts/Pulse"));
    controls.SetReducedMotion(false);
    outlets.OnChaseAlert(seeker);
    EXPECT_EQ(ChaseAlerts::instance->Raised(), 2);
    EXPECT_TRUE(f.Shown("ChaseAlerts/Pulse"));
    // Two seekers turning together sound once; half a second on, a new alert sounds again.
    EXPECT_FALSE(ChaseAlerts::instance->OnChaseAlert(seeker));
    f.Frames(40);
    EXPECT_TRUE(ChaseAlerts::instance->OnChaseAlert(seeker));
    // Outside a hide match nothing stays.
    f.Frames(1);
    EXPECT_FALSE(f.Shown("ChaseAlerts/Pulse"));
    EXPECT_FALSE(f.Shown("ChaseAlerts/Arrows/Arrow0"));
}

}  // namespace
}  // namespace vorla::testing
