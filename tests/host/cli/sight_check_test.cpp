// What a seeker's apex could see of a hider: a wall from x = -5 to 0 stands along z = 3, with
// the apex at the origin looking up +z past its end.
#include "host/cli/sight_check.h"

#include <gtest/gtest.h>

#include "host/physics/physics_fixture.h"

namespace vorla {
namespace {

TEST(SightCheck, TheWholeColliderCountsNotOnlyItsCentre) {
    testing::PhysicsWorld w;
    w.Box("Wall", {-2.5f, 0, 3}, {5, 3, 0.4f});
    w.f.Frames(1);
    struct Case {
        const char* what;
        Vec3 centre;
        SightView view;
    };
    for (const Case& c :
         {Case{"in the open", {2, 0, 5}, SightView::Clear},
          Case{
              "centre behind the wall's end, an edge beyond it", {-0.3f, 0, 5}, SightView::Partial},
          Case{"fully behind the wall", {-3, 0, 5}, SightView::Hidden}}) {
        const Bounds hider{c.centre + Vec3(0, 0.8f, 0), {0.45f, 0.8f, 0.45f}};
        EXPECT_EQ(ViewFromApex(w.P(), Vec3(0, 0.1f, 0), hider), c.view) << c.what;
    }
}

}  // namespace
}  // namespace vorla
