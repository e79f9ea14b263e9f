/*
 * Pins down the conventions and the numeric edge cases that callers of the vector, quaternion,
 * transform and scalar math may rely on. The comparison helpers do their own arithmetic instead of
 * calling the functions under test, so a fault there cannot hide itself. Compile-time asserts fix
 * the axes and defaults; after that, tables of cases and seeded sweeps are checked against known
 * answers, inverses and round trips. Exact comparisons mark results that must not drift at all,
 * while tolerances allow for float rounding. The last test runs extreme but finite values through
 * the operations and asks only that no NaN appears. Tests share no mutable state, so their order
 * does not matter.
 */
#include "core/math.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorla {
namespace {

// ---- helpers -----------------------------------------------------------------------------------

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-5f) {
    // The tolerance is absolute and applies to each component, so large vectors need a larger tol
    // than the default. A NaN component makes its comparison false and therefore fails the check.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Compared component-wise after normalising, allowing for q and -q, so the check does not lean
// on Quat::Angle, which is itself under test.
::testing::AssertionResult SameRotation(Quat a, Quat b, float tol = 2e-5f) {
    // Works in double so that the normalising itself adds no error worth noticing next to the 2e-5
    // tolerance.
    auto unit = [](Quat q) {
        const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z +
                                   double(q.w) * q.w);
        return std::vector<double>{q.x / n, q.y / n, q.z / n, q.w / n};
    };
    const std::vector<double> ua = unit(a), ub = unit(b);
    // Tracks the largest component gap to b and to -b, then accepts the smaller of the two. For
    // (0, 0, 0, 1) against (0, 0, 0, -1), same is 2 but flipped is 0, so the pair counts as one
    // rotation.
    double same = 0, flipped = 0;
    for (int i = 0; i < 4; ++i) {
        same = std::max(same, std::fabs(ua[i] - ub[i]));
        flipped = std::max(flipped, std::fabs(ua[i] + ub[i]));
    }
    if (std::min(same, flipped) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult IsUnit(Quat q) {
    // Compares the squared length and so needs no square root. Near 1 the square moves twice as
    // fast as the length, so the 1e-5 bound lets the length itself be off by about 5e-6.
    const float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (std::fabs(n2 - 1.0f) < 1e-5f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "squared norm " << n2;
}

// The two overloads share a name so that the generic lambda in the NaN sweep can take either a
// vector or a quaternion.
bool HasNaN(Vec3 v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
bool HasNaN(Quat q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

// Plain float normalising for building expected values. The caller must pass a vector of ordinary,
// nonzero length, because there is no cutoff for tiny input as there is in Normalized.
Vec3 Unit(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

// Uniformly distributed rotations, seeded so failures reproduce.
std::vector<Quat> RandomRotations(int count) {
    // The generator is created afresh on each call, so a shorter list is a prefix of a longer one.
    // Four independent normal values have no preferred direction in 4D, which is why normalising
    // them spreads the rotations evenly; uniform values in a cube would crowd toward its corners.
    std::mt19937 rng(1234);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<Quat> out;
    for (int i = 0; i < count; ++i) {
        Quat q(gauss(rng), gauss(rng), gauss(rng), gauss(rng));
        out.push_back(q.Normalized());
    }
    return out;
}

// ---- conventions other code is built on --------------------------------------------------------

static_assert(Quat() == Quat::Identity(), "a default rotation must be no rotation");
// Checked while compiling, so a changed default or axis stops the build before any test runs. It
// also means the constructors, == and Cross used here have to stay constexpr.
static_assert(Color().a == 1.0f && Color(0.5f, 0.5f, 0.5f).a == 1.0f, "colours default opaque");
static_assert(Vec3::Cross(Vec3::Right(), Vec3::Up()) == Vec3::Forward(), "right-handed");
static_assert(Vec3::Cross(Vec3::Up(), Vec3::Forward()) == Vec3::Right(), "right-handed");

// Fixes the sign of a positive turn about each axis. Every rotation must also come out unit
// length, including the one built from an axis of length 5.
TEST(QuatConventionTest, AngleAxisTurnsTheWayTheGameExpects) {
    struct Case {
        const char* name;
        Quat q;
        Vec3 in, out;
    };
    // In the many-turns case the angle is 360450, which a float holds exactly, so taking out 1001
    // turns can leave exactly 90. Converting to radians before reducing would bring in rounding
    // error that grows with the number of turns.
    const Case cases[] = {
        {"yaw +90 turns forward to right", Quat::AngleAxis(90, Vec3::Up()), Vec3::Forward(),
         Vec3::Right()},
        {"yaw -90 turns forward to left", Quat::AngleAxis(-90, Vec3::Up()), Vec3::Forward(),
         Vec3::Left()},
        {"pitch +90 tips forward down", Quat::AngleAxis(90, Vec3::Right()), Vec3::Forward(),
         Vec3::Down()},
        {"roll +90 lifts right to up", Quat::AngleAxis(90, Vec3::Forward()), Vec3::Right(),
         Vec3::Up()},
        {"yaw 180 turns around", Quat::AngleAxis(180, Vec3::Up()), Vec3::Forward(), Vec3::Back()},
        {"axis length does not matter", Quat::AngleAxis(90, {0, 5, 0}), Vec3::Forward(),
         Vec3::Right()},
        {"many whole turns are reduced exactly", Quat::AngleAxis(90 + 360 * 1001, Vec3::Up()),
         Vec3::Forward(), Vec3::Right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.q * c.in, c.out)) << c.name;
        EXPECT_TRUE(IsUnit(c.q)) << c.name;
    }
}

// A zero axis, or one as short as 1e-7, gives no usable direction. The result must be exactly the
// identity, whatever the angle, rather than a division by a length near zero.
TEST(QuatConventionTest, AngleAxisWithoutAxisIsIdentity) {
    EXPECT_EQ(Quat::AngleAxis(90, Vec3::Zero()), Quat::Identity());
    EXPECT_EQ(Quat::AngleAxis(90, {1e-7f, 0, 0}), Quat::Identity());
}

TEST(QuatConventionTest, ProductAppliesRightOperandFirst) {
    const Quat yaw = Quat::AngleAxis(90, Vec3::Up());
    const Quat pitch = Quat::AngleAxis(90, Vec3::Right());
    // Pitch first tips forward down, and yawing a downward vector leaves it down. The other order
    // would yaw forward to right first, which pitch then leaves alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vec3::Forward(), Vec3::Down()));
    // The same two quarter turns in the other order give a different answer, so swapping the
    // operands of the product cannot pass unnoticed.
    EXPECT_TRUE(Near((pitch * yaw) * Vec3::Forward(), Vec3::Right()));

    // Rotating by a product must equal rotating in two steps. The tolerance is wider here because
    // v is about 5.4 long and the error of two rotations adds up.
    for (const Quat& q : RandomRotations(20)) {
        const Vec3 v(0.3f, -2.0f, 5.0f);
        EXPECT_TRUE(Near((q * yaw) * v, q * (yaw * v), 1e-4f));
    }
}

TEST(QuatConventionTest, RotationIsRigidForAnyNonzeroQuaternion) {
    const Vec3 v(1.5f, -2.0f, 0.25f);
    // The inputs are unit length, so these first checks cover the usual case: length is kept, and
    // the inverse undoes the turn from either side.
    for (const Quat& q : RandomRotations(50)) {
        const Vec3 r = q * v;
        EXPECT_NEAR(r.Magnitude(), v.Magnitude(), 1e-5f);
        EXPECT_TRUE(Near(Quat::Inverse(q) * r, v, 1e-5f));
        EXPECT_TRUE(SameRotation(q * Quat::Inverse(q), Quat::Identity()));
        // A scaled quaternion still describes a pure rotation.
        const Quat big(q.x * 40, q.y * 40, q.z * 40, q.w * 40);
        // Sandwiching a vector between a quaternion and its conjugate scales it by the squared
        // norm. With a factor of 40 that would be 1600 times too long unless the rotation divides
        // the norm out.
        EXPECT_TRUE(Near(big * v, r, 1e-5f));
        EXPECT_TRUE(Near(Quat::Inverse(big) * r, v, 1e-5f));
    }
}

// An all-zero quaternion has no direction to normalise, and dividing by its norm would give NaN.
// It is treated as the identity everywhere here, with exact comparison, so a vector passes through
// unchanged.
TEST(QuatConventionTest, ZeroQuaternionMeansNoRotation) {
    const Quat zero(0, 0, 0, 0);
    EXPECT_EQ(zero.Normalized(), Quat::Identity());
    EXPECT_EQ(Quat::Inverse(zero), Quat::Identity());
    EXPECT_EQ(zero * Vec3(1, 2, 3), Vec3(1, 2, 3));
    EXPECT_EQ(zero.EulerAngles(), Vec3::Zero());
}

// ---- Euler angles ------------------------------------------------------------------------------

TEST(EulerTest, AppliesRollThenPitchThenYaw) {
    // The arguments are degrees about x, y and z: pitch, yaw, roll. With a single nonzero angle
    // the order cannot matter, so these two only fix the axis and the sign.
    EXPECT_TRUE(Near(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right()));
    EXPECT_TRUE(Near(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down()));
    // Each of these only comes out right with the z, x, y order.
    EXPECT_TRUE(Near(Quat::Euler(90, 90, 0) * Vec3::Forward(), Vec3::Down()));
    // Roll takes right to up, and yaw then leaves up alone. Yawing first would turn right to back,
    // which roll does not move.
    EXPECT_TRUE(Near(Quat::Euler(0, 90, 90) * Vec3::Right(), Vec3::Up()));
    // Roll takes right to up, and pitch then tips up to forward. Pitching first would leave right
    // where it is, and the roll would end at up.
    EXPECT_TRUE(Near(Quat::Euler(90, 0, 90) * Vec3::Right(), Vec3::Forward()));

    const Vec3 angles[] = {{30, 45, 60}, {-170, 20, 95}, {89, -300, 12}, {0, 0, -45}};
    for (Vec3 e : angles) {
        // The right operand acts first, so this product reads backwards: roll, then pitch, then
        // yaw. The table includes angles beyond half a turn, such as -300, to show that they need
        // no reducing beforehand.
        const Quat expected = Quat::AngleAxis(e.y, Vec3::Up()) *
                              Quat::AngleAxis(e.x, Vec3::Right()) *
                              Quat::AngleAxis(e.z, Vec3::Forward());
        EXPECT_TRUE(SameRotation(Quat::Euler(e), expected)) << e.x << " " << e.y << " " << e.z;
        EXPECT_TRUE(SameRotation(Quat::Euler(e.x, e.y, e.z), expected));
        EXPECT_TRUE(SameRotation(Quat::EulerRad(e * kDeg2Rad), expected));
    }
}

// Exact zeros matter because angles are reported from 0 up to 360: a tiny negative rounding error
// would otherwise read back as nearly a full turn.
TEST(EulerTest, IdentityReadsBackAsExactZeros) {
    EXPECT_EQ(Quat::Identity().EulerAngles(), Vec3::Zero());
    EXPECT_EQ(Quat::Identity().EulerAnglesRad(), Vec3::Zero());
}

TEST(EulerTest, RoundTripsOverTableIncludingGimbalLock) {
    struct Case {
        Vec3 in;
        // At or near pitch +-90 yaw and roll are ill-conditioned: only the rotation must survive.
        bool nearLock;
    };
    // The row of tiny negative angles probes the wrap into the reported range. Adding 360 to -1e-5
    // rounds to exactly 360 in float, since neighbouring floats there are about 3e-5 apart, and
    // 360 itself is not allowed as a result.
    const Case cases[] = {
        {{0, 0, 0}, false},         {{0, 90, 0}, false},
        {{0, 180, 0}, false},       {{0, 270, 0}, false},
        {{0, 0, 90}, false},        {{0, 0, 180}, false},
        {{0, 0, 270}, false},       {{30, 45, 60}, false},
        {{-30, -45, -60}, false},   {{45, 180, 270}, false},
        {{-60, -270, -360}, false}, {{10, 370, 725}, false},
        {{89.5f, 30, 40}, false},   {{-89.5f, 30, 40}, false},
        {{89.99f, 30, 40}, true},   {{180, 0, 0}, false},
        {{135, 20, 10}, false},     {{-1e-4f, -1e-5f, -1e-6f}, false},
        {{90, 0, 0}, true},         {{90, 30, 40}, true},
        {{-90, 30, 40}, true},      {{270, 200, -75}, true},
        {{90, 0, 180}, true},       {{89.9999f, 30, 40}, true},
        {{90.0001f, 30, 40}, true}, {{-89.9999f, -150, 80}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        const Quat q = Quat::Euler(c.in);
        const Vec3 e = q.EulerAngles();
        // The range is half open: 0 is a legal answer and 360 is not, so a full turn has one
        // reading.
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        // This holds for every row, at lock or not, because different angle triples can stand for
        // the same rotation.
        EXPECT_TRUE(SameRotation(Quat::Euler(e), q));
        // Away from lock the angles themselves come back whenever pitch is already in the
        // reported range; past +-90 the same rotation is reported the other way round.
        const bool pitchInRange = std::fabs(DeltaAngle(0, c.in.x)) < 90;
        // DeltaAngle compares around the circle, so 359.9999 counts as close to 0 and a yaw of 370
        // matches 10. A pitch of 135 with yaw 20 and roll 10 is skipped: it reads back as pitch
        // 45, yaw 200, roll 190, which is the same rotation.
        if (!c.nearLock && pitchInRange) {
            EXPECT_NEAR(DeltaAngle(c.in.x, e.x), 0, 1e-3f);
            EXPECT_NEAR(DeltaAngle(c.in.y, e.y), 0, 1e-3f);
            EXPECT_NEAR(DeltaAngle(c.in.z, e.z), 0, 1e-3f);
        }
        // At exactly +-90 pitch, yaw and roll turn about the same line and only their combination
        // is defined. Roll must then read 0: for pitch 90, yaw 30, roll 40 the whole turn becomes
        // yaw 30 - 40 = -10, reported as 350. The test for 90 is exact, so rows such as 89.9999
        // only have to keep the rotation.
        if (c.nearLock && std::fabs(DeltaAngle(0, c.in.x)) == 90) {
            EXPECT_NEAR(DeltaAngle(0, e.z), 0, 1e-3f) << "yaw should carry the turn at lock";
        }
    }
}

TEST(EulerTest, RoundTripsForRandomRotations) {
    // Checks the degree and radian readings separately, since each does its own wrapping into
    // range. ASSERT ends the test at the first angle out of range instead of repeating the message
    // thousands of times.
    for (const Quat& q : RandomRotations(2000)) {
        const Vec3 e = q.EulerAngles();
        const Vec3 r = q.EulerAnglesRad();
        for (float a : {e.x, e.y, e.z}) {
            ASSERT_TRUE(a >= 0.0f && a < 360.0f) << a;
        }
        for (float a : {r.x, r.y, r.z}) {
            ASSERT_TRUE(a >= 0.0f && a < 2 * 3.14159265f) << a;
        }
        EXPECT_TRUE(SameRotation(Quat::Euler(e), q));
        EXPECT_TRUE(SameRotation(Quat::EulerRad(r), q));
    }
}

// ---- building rotations from directions --------------------------------------------------------

TEST(LookRotationTest, PointsForwardAndKeepsUpInPlane) {
    struct Case {
        Vec3 forward, up;
    };
    // Covers forward vectors that are not unit length, up hints that are not perpendicular to
    // forward, and a view only 0.01 away from straight down, where the up hint is nearly parallel
    // to forward.
    const Case cases[] = {
        {Vec3::Forward(), Vec3::Up()}, {Vec3::Right(), Vec3::Up()},   {Vec3::Back(), Vec3::Up()},
        {{1, 1, 1}, Vec3::Up()},       {{0, 0, 3}, {0, 1, 1}},        {{-2, 0.5f, 0.1f}, {1, 1, 0}},
        {{0, -1, 0.01f}, Vec3::Up()},  {Vec3::Up(), Vec3::Forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.forward.x << ", " << c.forward.y << ", " << c.forward.z);
        const Quat q = Quat::LookRotation(c.forward, c.up);
        const Vec3 f = Unit(c.forward);
        const Vec3 u = q * Vec3::Up();
        // These checks together leave one possible rotation: forward is hit, up is perpendicular
        // to it, up stays in the plane of the hint and forward, and it lies on the hint's side of
        // that plane's two choices. For forward (0, 0, 3) and hint (0, 1, 1) the plane normal is
        // (3, 0, 0) and up is (0, 1, 0).
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(Near(q * Vec3::Forward(), f));
        EXPECT_NEAR(Vec3::Dot(u, f), 0, 1e-5f);
        EXPECT_NEAR(Vec3::Dot(u, Vec3::Cross(c.up, c.forward)), 0, 1e-4f) << "up left its plane";
        EXPECT_GT(Vec3::Dot(u, c.up), 0);
    }
    // Without an up argument the result must be the same as with the world up, so looking right is
    // a plain yaw of 90.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Forward()), Quat::Identity()));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0)));
}

// Forward alone leaves the roll about it free. Passing the rotated up as well must recover the
// full rotation, though its sign as a quaternion may differ.
TEST(LookRotationTest, RebuildsAnyRotationFromItsAxes) {
    for (const Quat& q : RandomRotations(200)) {
        EXPECT_TRUE(SameRotation(Quat::LookRotation(q * Vec3::Forward(), q * Vec3::Up()), q));
    }
}

TEST(LookRotationTest, DegenerateInputs) {
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    // A forward vector of length 1e-7 is treated as no direction at all, even though the up hint
    // is usable.
    EXPECT_EQ(Quat::LookRotation({1e-7f, 0, 0}, Vec3::Up()), Quat::Identity());

    // With no usable up, looking straight up or down tilts like a camera would: the top of the
    // view ends up toward the back or the front.
    struct Case {
        const char* name;
        Vec3 forward, up, expectedUp;
    };
    // The expected up depends only on whether the view points up or down, not on the hint:
    // reversing the hint still gives back. In the last row the hint and forward differ by 1e-9, so
    // their cross product is not zero, yet the fallback must still be chosen because that
    // remainder is mostly noise.
    const Case cases[] = {
        {"look up", Vec3::Up(), Vec3::Up(), Vec3::Back()},
        {"look down", Vec3::Down(), Vec3::Up(), Vec3::Forward()},
        {"look up, up reversed", {0, 4, 0}, Vec3::Down(), Vec3::Back()},
        {"zero up", Vec3::Down(), Vec3::Zero(), Vec3::Forward()},
        {"almost parallel", {0, 1, 1e-9f}, Vec3::Up(), Vec3::Back()},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::LookRotation(c.forward, c.up);
        EXPECT_FALSE(HasNaN(q)) << c.name;
        EXPECT_TRUE(IsUnit(q)) << c.name;
        EXPECT_TRUE(Near(q * Vec3::Forward(), Unit(c.forward))) << c.name;
        EXPECT_TRUE(Near(q * Vec3::Up(), c.expectedUp)) << c.name;
    }
}

TEST(FromToRotationTest, TakesTheShortestTurn) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    // Landing on the target is not enough, because an extra twist about it would land there too.
    // Requiring the turn angle to equal the angle between the vectors rules the twist out.
    for (int i = 0; i < 200; ++i) {
        const Vec3 from(coord(rng), coord(rng), coord(rng));
        const Vec3 to(coord(rng), coord(rng), coord(rng));
        const Quat q = Quat::FromToRotation(from, to);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(Near(q * Unit(from), Unit(to), 1e-5f));
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), Vec3::Angle(from, to), 1e-3f);
    }
}

TEST(FromToRotationTest, OppositeAndDegenerateVectors) {
    // For opposite vectors the cross product vanishes and many axes are equally short, so one has
    // to be picked. Directions along and close to the axes are listed because a fixed helper axis
    // would fail for a vector parallel to it. The factor of -2 also checks that length plays no
    // part.
    const Vec3 directions[] = {Vec3::Forward(), Vec3::Up(),       Vec3::Down(), Vec3::Right(),
                               {1, 2, 3},       {0, 0.95f, 0.3f}, {1e-3f, 0, 5}};
    for (Vec3 v : directions) {
        const Quat q = Quat::FromToRotation(v, v * -2.0f);
        EXPECT_FALSE(HasNaN(q));
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(Near(q * Unit(v), -Unit(v)));
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), 180, 1e-3f);
    }
    // A horizontal flip turns about up, like turning around on the spot.
    EXPECT_TRUE(Near(Quat::FromToRotation(Vec3::Forward(), Vec3::Back()) * Vec3::Up(), Vec3::Up()));
    // Nearly opposite still has to land on the target.
    const Vec3 almostBack(1e-7f, 0, -1);
    EXPECT_TRUE(Near(Quat::FromToRotation(Vec3::Forward(), almostBack) * Vec3::Forward(),
                     Unit(almostBack)));

    // A zero vector on either side gives no target to turn toward, so the answer is exactly the
    // identity.
    EXPECT_EQ(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity());
    EXPECT_EQ(Quat::FromToRotation(Vec3::Up(), Vec3::Zero()), Quat::Identity());
}

// ---- measuring and interpolating rotations -----------------------------------------------------

TEST(QuatAngleTest, MeasuresRotationNotQuaternionDistance) {
    // The result lies between 0 and 180: a turn of 270 counts as 90 the other way round. Turns of
    // -60 and 60 about one axis are 120 apart, which shows that the angle is in rotation degrees
    // and not the half angle stored in the quaternion.
    const Quat id = Quat::Identity();
    EXPECT_NEAR(Quat::Angle(id, Quat::AngleAxis(90, Vec3::Up())), 90, 1e-4f);
    EXPECT_NEAR(Quat::Angle(id, Quat::AngleAxis(180, Vec3::Up())), 180, 1e-4f);
    EXPECT_NEAR(Quat::Angle(id, Quat::AngleAxis(270, Vec3::Up())), 90, 1e-4f);
    EXPECT_NEAR(
        Quat::Angle(Quat::AngleAxis(-60, Vec3::Right()), Quat::AngleAxis(60, Vec3::Right())), 120,
        1e-4f);
    // acos of a dot product near 1 loses these entirely.
    EXPECT_NEAR(Quat::Angle(id, Quat::AngleAxis(0.01f, Vec3::Up())), 0.01f, 1e-5f);
    // The half angle here is about 8.7e-6 radians, whose cosine differs from 1 by about 4e-11 and
    // so rounds to 1 in float. The tolerance is a hundredth of the expected value, so an answer of
    // 0 fails.
    EXPECT_NEAR(Quat::Angle(id, Quat::AngleAxis(0.001f, Vec3::Up())), 0.001f, 1e-5f);
}

TEST(QuatAngleTest, SameRotationIsExactlyZero) {
    std::vector<Quat> qs = RandomRotations(100);
    qs.push_back(Quat::Euler(17, -33, 101));
    qs.push_back(Quat(0.1f, 0.2f, 0.3f, 0.4f));  // not unit
    // The quaternion (0.1, 0.2, 0.3, 0.4) has a squared norm of 0.3, so a formula that assumes
    // unit length would report a large angle between it and itself. The negated copy must give
    // exactly 0 too, as it is the same rotation.
    for (const Quat& q : qs) {
        const Quat neg(-q.x, -q.y, -q.z, -q.w);
        EXPECT_EQ(Quat::Angle(q, q), 0.0f);
        EXPECT_EQ(Quat::Angle(q, neg), 0.0f);
        EXPECT_EQ(Quat::Angle(q.Normalized(), q.Normalized()), 0.0f);
    }
}

// Holds the two ends most slerp tests start from. They are const, and the framework builds a new
// fixture for each test, so nothing carries over.
class SlerpTest : public ::testing::Test {
protected:
    const Quat id_ = Quat::Identity();
    const Quat yaw90_ = Quat::AngleAxis(90, Vec3::Up());
};

TEST_F(SlerpTest, EndpointsMidpointAndClamping) {
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw90_, 0), id_));
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw90_, 1), yaw90_));
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw90_, 0.5f), Quat::AngleAxis(45, Vec3::Up())));
    // Slerp limits t to the range 0 to 1, so t = 2 stays at 90 and t = -1 at 0. The unclamped form
    // carries on along the same arc, giving 180 and -90.
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw90_, 2), yaw90_));
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw90_, -1), id_));
    EXPECT_TRUE(
        SameRotation(Quat::SlerpUnclamped(id_, yaw90_, 2), Quat::AngleAxis(180, Vec3::Up())));
    EXPECT_TRUE(
        SameRotation(Quat::SlerpUnclamped(id_, yaw90_, -1), Quat::AngleAxis(-90, Vec3::Up())));
}

TEST_F(SlerpTest, TurnsAtConstantSpeed) {
    const Quat a = Quat::Euler(10, 20, 30);
    const Quat b = a * Quat::AngleAxis(160, Vec3(1, 2, -1));
    // The step of 0.125 is exact in binary, so the loop meets t = 0, 1 and 2 without drift.
    for (float t = -1.0f; t <= 2.0f; t += 0.125f) {
        const Quat s = Quat::SlerpUnclamped(a, b, t);
        EXPECT_TRUE(IsUnit(s));
        // Past the ends the arc keeps going, so distance from a wraps after 180.
        float expected = std::fabs(160 * t);
        // Angle reports the short way round. At t = 2 the arc has gone 320 degrees, which is
        // measured as 40.
        if (expected > 180) {
            expected = 360 - expected;
        }
        EXPECT_NEAR(Quat::Angle(a, s), expected, 1e-3f) << t;
    }
}

TEST_F(SlerpTest, TakesTheShortWay) {
    // 270 about up is the same as -90; halfway must be -45, not +135.
    const Quat yaw270 = Quat::AngleAxis(270, Vec3::Up());
    // The same 90 degree yaw with all signs flipped, so its dot product with the identity is
    // negative. Interpolating without flipping one end would take the long way, through 270
    // degrees.
    const Quat negated(-yaw90_.x, -yaw90_.y, -yaw90_.z, -yaw90_.w);
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, yaw270, 0.5f), Quat::AngleAxis(-45, Vec3::Up())));
    EXPECT_TRUE(SameRotation(Quat::Slerp(id_, negated, 0.5f), Quat::AngleAxis(45, Vec3::Up())));
    EXPECT_TRUE(
        SameRotation(Quat::SlerpUnclamped(id_, negated, 2), Quat::AngleAxis(180, Vec3::Up())));
    EXPECT_TRUE(SameRotation(Quat::Lerp(id_, yaw270, 0.5f), Quat::AngleAxis(-45, Vec3::Up())));

    // q and -q are one rotation, so there is nowhere to go.
    const Quat q = Quat::Euler(20, 40, 60);
    const Quat minusQ(-q.x, -q.y, -q.z, -q.w);
    // Values outside 0 to 1 are included because the unclamped form must not start extrapolating a
    // turn of 360 between the two signs.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
        EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(q, minusQ, t), q)) << t;
        EXPECT_TRUE(SameRotation(Quat::Lerp(q, minusQ, t), q)) << t;
    }
}

TEST_F(SlerpTest, HalfATurnApartStaysUnitAndOnAxis) {
    // 180 degrees apart the quaternions are orthogonal: both ways round are equally short.
    const Quat yaw180 = Quat::AngleAxis(180, Vec3::Up());
    // Since either direction is allowed, the checks do not name one: they require that up stays
    // fixed and that the angle is right. At t = 1.5 the turn is 270, measured as 90 whichever way
    // it went.
    for (float t = -1.0f; t <= 2.0f; t += 0.25f) {
        const Quat s = Quat::SlerpUnclamped(id_, yaw180, t);
        EXPECT_FALSE(HasNaN(s));
        EXPECT_TRUE(IsUnit(s));
        EXPECT_TRUE(Near(s * Vec3::Up(), Vec3::Up())) << "left the axis at t=" << t;
        const float expected =
            std::fabs(180 * t) > 180 ? 360 - std::fabs(180 * t) : std::fabs(180 * t);
        EXPECT_NEAR(Quat::Angle(id_, s), expected, 1e-3f) << t;
    }
}

// The usual slerp weights divide by the sine of the arc, which goes to 0 as the ends meet. The
// ends here are 0.001 degrees apart, and identical ends below make it 0 / 0, so a separate path is
// needed for small arcs.
TEST_F(SlerpTest, NearlyEqualEndsDoNotBlowUp) {
    const Quat a = Quat::Euler(10, 20, 30);
    const Quat b = a * Quat::AngleAxis(1e-3f, Vec3::Up());
    for (float t : {-1.0f, 0.5f, 2.0f}) {
        const Quat s = Quat::SlerpUnclamped(a, b, t);
        EXPECT_FALSE(HasNaN(s));
        EXPECT_TRUE(IsUnit(s));
        EXPECT_NEAR(Quat::Angle(a, s), std::fabs(t) * 1e-3f, 1e-4f) << t;
    }
    EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, a, 2), a));
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, a, 0.5f), a));
}

// A straight blend of two unit quaternions cuts inside the unit sphere: halfway between rotations
// 90 degrees apart the length is only about 0.92. The result therefore has to be normalised again
// after blending.
TEST_F(SlerpTest, LerpIsClampedAndUnit) {
    const Quat b = Quat::Euler(40, 100, -20);
    EXPECT_TRUE(SameRotation(Quat::Lerp(id_, b, 0), id_));
    EXPECT_TRUE(SameRotation(Quat::Lerp(id_, b, 1), b));
    EXPECT_TRUE(SameRotation(Quat::Lerp(id_, b, 5), b));
    EXPECT_TRUE(SameRotation(Quat::Lerp(id_, b, -5), id_));
    for (float t = 0; t <= 1; t += 0.1f) {
        EXPECT_TRUE(IsUnit(Quat::Lerp(id_, b, t)));
    }
}

TEST(RotateTowardsTest, StepsByAtMostTheDelta) {
    const Quat from = Quat::Euler(5, 10, 15);
    const Quat to = from * Quat::AngleAxis(90, Vec3(1, 1, 0));
    struct Case {
        float delta;
        float expectedFromStart, expectedToGoal;
    };
    // A negative delta turns away from the goal but stops at the opposite rotation, 180 from it.
    // The start is 90 away, so -30 leaves 120 to go, while -90 and -1000 both stop after 90
    // degrees.
    const Case cases[] = {
        {0, 0, 90},     {30, 30, 60},   {89.9f, 89.9f, 0.1f},
        {-30, 30, 120}, {-90, 90, 180}, {-1000, 90, 180},
    };
    for (const Case& c : cases) {
        const Quat r = Quat::RotateTowards(from, to, c.delta);
        EXPECT_TRUE(IsUnit(r)) << c.delta;
        EXPECT_NEAR(Quat::Angle(from, r), c.expectedFromStart, 1e-3f) << c.delta;
        EXPECT_NEAR(Quat::Angle(r, to), c.expectedToGoal, 1e-3f) << c.delta;
    }
    // Within reach the goal comes back bit for bit, so callers can test for arrival with ==.
    EXPECT_EQ(Quat::RotateTowards(from, to, 90.01f), to);
    EXPECT_EQ(Quat::RotateTowards(from, to, 1e9f), to);
    // Already at the goal there is no direction to back away in, so even a negative delta returns
    // the goal.
    EXPECT_EQ(Quat::RotateTowards(to, to, -10), to);
    const Quat unnormalised(0, 0, 0, 3);
    // The goal is handed back as given, with w still 3. Normalising it on arrival would break the
    // == test that callers use.
    EXPECT_EQ(Quat::RotateTowards(Quat::Identity(), unnormalised, 1), unnormalised);
}

TEST(RotateTowardsTest, ArrivesExactlyWithoutOvershoot) {
    const Quat from = Quat::Identity();
    const Quat to = Quat::Euler(60, -70, 20);
    Quat current = from;
    float remaining = Quat::Angle(current, to);
    int steps = 0;
    // The loop is capped so that a rotation that stalls fails the test instead of hanging it. No
    // two rotations are more than 180 apart, so 26 steps of 7 degrees are enough.
    while (current != to && steps < 100) {
        current = Quat::RotateTowards(current, to, 7);
        const float now = Quat::Angle(current, to);
        // Each step must make real progress, yet close no more than the delta; the extra 1e-3
        // allows for error in measuring the angle.
        EXPECT_LT(now, remaining);
        EXPECT_LE(remaining - now, 7.0f + 1e-3f);
        remaining = now;
        ++steps;
    }
    EXPECT_EQ(current, to);
    EXPECT_EQ(Quat::RotateTowards(current, to, 7), to);
}

// ---- spaces ------------------------------------------------------------------------------------

class TransformTest : public ::testing::Test {
protected:
    // No component of the offset is zero and the rotation mixes all three axes, so a dropped term
    // or a wrong order shows up in the result.
    const Vec3 position_{1, -2, 3.5f};
    const Quat rotation_ = Quat::Euler(30, 45, 60);
    const std::vector<Vec3> points_ = {
        {0, 0, 0}, {1, 0, 0}, {0.5f, -7, 2}, {-3, 3, 3}, {100, 0, -1}};
};

TEST_F(TransformTest, ScalesThenRotatesThenMoves) {
    // The steps are (1, 0, 0) to (2, 0, 0) by scale, to (0, 0, -2) by yaw, and to (1, 2, 1) by the
    // offset. Scaling after the rotation would miss the stretched axis and end at (1, 2, 2).
    const Vec3 world =
        TransformPoint({1, 2, 3}, Quat::AngleAxis(90, Vec3::Up()), {2, 1, 1}, {1, 0, 0});
    // Right scaled to length 2, yawed 90 onto back, then offset.
    EXPECT_TRUE(Near(world, {1, 2, 1}));
}

TEST_F(TransformTest, InverseUndoesNonUniformScale) {
    // The factors differ and one is negative, so the inverse has to subtract the position, undo
    // the rotation and only then divide by the scale. Any other order mixes the factors between
    // axes.
    const Vec3 scale(2, 0.5f, -3);
    for (Vec3 p : points_) {
        const Vec3 world = TransformPoint(position_, rotation_, scale, p);
        EXPECT_TRUE(Near(InverseTransformPoint(position_, rotation_, scale, world), p, 1e-4f));
    }
}

TEST_F(TransformTest, APlacementsPointsAreTransformPointsBitForBit) {
    // The placed cone must land exactly where TransformPoint puts it, or a seeker's sight moves.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-60, 60);
    // Besides ordinary rotations this holds a zero quaternion, one of length 5, and one whose
    // squared components are too small for normal floats. The zero and non-unit handling must
    // match in both paths, not only the common case.
    const Quat rotations[] = {rotation_, Quat(0, 0, 0, 0), Quat(0, 3, 0, 4),
                              Quat(1e-20f, 0, 0, 1e-20f), Quat::Euler(0, 137, 0)};
    for (const Quat& q : rotations) {
        for (int i = 0; i < 200; ++i) {
            const Vec3 at(any(rng), any(rng), any(rng));
            // Every seventh placement is flattened along z, and the x and z factors may be
            // negative.
            const Vec3 scale(any(rng) / 30, 1, i % 7 == 0 ? 0.0f : any(rng) / 30);
            const Vec3 p(any(rng) / 10, any(rng) / 10, any(rng) / 10);
            const Vec3 want = TransformPoint(at, q, scale, p);
            const Vec3 got = PointTransform(at, q, scale)(p);
            // Comparing bytes is stricter than ==, which treats 0 and -0 as equal. Float sums
            // depend on their order, so PointTransform has to do the same arithmetic in the same
            // order as TransformPoint to pass.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << i;
        }
    }
}

// Flattening an axis loses that coordinate for good, so the inverse gives 0 there instead of
// dividing by zero. The point (0.5, -7, 2) comes back as (0.5, 0, 2), with the other axes intact.
TEST_F(TransformTest, ZeroScaleAxisComesBackAsZero) {
    const Vec3 scale(2, 0, 3);
    for (Vec3 p : points_) {
        const Vec3 world = TransformPoint(position_, rotation_, scale, p);
        EXPECT_TRUE(
            Near(InverseTransformPoint(position_, rotation_, scale, world), {p.x, 0, p.z}, 1e-4f));
    }
    // A world point off the squashed plane has no local y either.
    const Vec3 local = InverseTransformPoint(position_, rotation_, scale, {5, 5, 5});
    EXPECT_EQ(local.y, 0.0f);
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.z));
    EXPECT_EQ(InverseTransformPoint(position_, rotation_, Vec3::Zero(), {5, 5, 5}), Vec3::Zero());
}

// ---- vectors -----------------------------------------------------------------------------------

TEST(VecTest, NormalizedKeepsDirectionAndDropsNoise) {
    struct Case {
        Vec3 in, out;
    };
    // Very short vectors normalise to zero and slightly longer ones to a full unit vector. The
    // rows 1e-6 and 2e-5 place the cutoff between them without fixing its exact value.
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}},
        {{2e-5f, 0, 0}, {1, 0, 0}},
        {{1e30f, 1e30f, 0}, {0.70710678f, 0.70710678f, 0}},  // squares overflow float
        {{1e-30f, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.in.Normalized(), c.out)) << c.in.x;
    }
    EXPECT_EQ(Vec2().Normalized(), Vec2::Zero());
    EXPECT_EQ(Vec2(1e-6f, 0).Normalized(), Vec2::Zero());
    const Vec2 n = Vec2(3, -4).Normalized();
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.y, -0.8f, 1e-6f);
    EXPECT_NEAR(Vec2(1e30f, 0).Normalized().x, 1, 1e-6f);
}

// The squares of these inputs exceed the float range although the lengths still fit, so the sums
// must be formed in a wider type. For (3e20, 4e20) the squares add up to 2.5e41, beyond the float
// limit of about 3.4e38, yet the length is 5e20.
TEST(VecTest, LengthsDoNotOverflowEarly) {
    EXPECT_FLOAT_EQ(Vec3(2e38f, 0, 1e38f).Magnitude(), 2.236068e38f);
    EXPECT_FLOAT_EQ(Vec3::Distance({-1e38f, 0, 0}, {1e38f, 0, 0}), 2e38f);
    EXPECT_FLOAT_EQ(Vec2(3e20f, 4e20f).Magnitude(), 5e20f);
    EXPECT_FLOAT_EQ(Vec2::Distance({1, 1}, {4, 5}), 5);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).Magnitude(), 3);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).SqrMagnitude(), 9);
}

TEST(VecTest, AngleBetweenDirections) {
    struct Case {
        Vec3 from, to;
        float deg;
    };
    // When either vector is too short to have a direction the answer is 0, not 90 or NaN; a length
    // of 1e-6 already counts as too short.
    const Case cases[] = {
        {Vec3::Forward(), Vec3::Right(), 90},
        {Vec3::Forward(), Vec3::Forward(), 0},
        {Vec3::Forward(), Vec3::Back(), 180},
        {Vec3::Forward(), {1, 0, 1}, 45},
        {Vec3::Zero(), Vec3::Forward(), 0},
        {Vec3::Forward(), Vec3::Zero(), 0},
        {{1e-6f, 0, 0}, Vec3::Up(), 0},
        // Parallel with awkward lengths: a rounded cosine can exceed 1 and feed acos a NaN.
        {{0.3f, -0.7f, 0.2f}, {0.9f, -2.1f, 0.6f}, 0},
        {{0.3f, -0.7f, 0.2f}, {-0.6f, 1.4f, -0.4f}, 180},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.deg, 1e-4f) << c.deg;
    }
    // Small angles must keep their precision.
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {1, 1e-4f, 0}), 0.005729578f, 1e-7f);
}

TEST(VecTest, SignedAngleFollowsYawSign) {
    // The sign follows the side of the axis on which the cross product of from and to lies.
    // Forward cross right is up, hence +90; swapping the vectors or flipping the axis negates it.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Right(), Vec3::Forward(), Vec3::Up()), -90, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Down()), -90, 1e-4f);
    // Opposite vectors have a zero cross product and so no side, and the result must be +180
    // rather than 0 or -180.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Back(), Vec3::Up()), 180, 1e-4f);
    const Quat yaw = Quat::AngleAxis(-35, Vec3::Up());
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), yaw * Vec3::Forward(), Vec3::Up()), -35, 1e-4f);
}

TEST(VecTest, MoveTowardsNeverOvershoots) {
    const Vec3 from(1, 2, 3);
    const Vec3 to(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(Vec3::MoveTowards(from, to, 100), to);
    // A step of exactly the remaining distance must return the target itself, not a computed point
    // that may be off in the last bit.
    EXPECT_EQ(Vec3::MoveTowards(from, to, Vec3::Distance(from, to)), to);
    EXPECT_TRUE(Near(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    // A negative step moves directly away from the target. When the two points coincide there is
    // no such direction, so the point stays put.
    EXPECT_TRUE(Near(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, -3), {-3, 0, 0}));
    EXPECT_EQ(Vec3::MoveTowards(to, to, -3), to);
    // The gap between the ends is twice FLT_MAX, which overflows to infinity in float. The step
    // must still be taken correctly.
    const Vec3 far = Vec3::MoveTowards({-FLT_MAX, 0, 0}, {FLT_MAX, 0, 0}, 1e38f);
    EXPECT_FLOAT_EQ(far.x, -FLT_MAX + 1e38f);

    Vec3 p = from;
    // The distance is about 3.37, so ten steps of 0.37 suffice; the cap of 100 only guards against
    // never arriving.
    for (int i = 0; i < 100 && p != to; ++i) {
        const float before = Vec3::Distance(p, to);
        p = Vec3::MoveTowards(p, to, 0.37f);
        EXPECT_LE(Vec3::Distance(p, to), before);
    }
    EXPECT_EQ(p, to);
}

TEST(VecTest, LerpIsExactAtEndsAndClamped) {
    const Vec3 a(0.1f, -0.7f, 3.3f), b(0.3f, 1.9f, -2.2f);
    // Computing a + (b - a) * t can miss b by a rounding error at t = 1, so the ends are compared
    // with == to rule that out.
    EXPECT_EQ(Vec3::Lerp(a, b, 0), a);
    EXPECT_EQ(Vec3::Lerp(a, b, 1), b);
    EXPECT_EQ(Vec3::Lerp(a, b, 7), b);
    EXPECT_EQ(Vec3::Lerp(a, b, -7), a);
    // At t = 2 each component goes as far again past b: for y, -0.7 + 2 * 2.6 = 4.5.
    EXPECT_TRUE(Near(Vec3::LerpUnclamped(a, b, 2), {0.5f, 4.5f, -7.7f}));
    EXPECT_TRUE(Near(Vec3::LerpUnclamped(a, b, -1), {-0.1f, -3.3f, 8.8f}));
    const Vec2 c(0.1f, 0.7f), d(-0.3f, 0.9f);
    EXPECT_EQ(Vec2::Lerp(c, d, 1), d);
    EXPECT_EQ(Vec2::Lerp(c, d, 3), d);
    EXPECT_EQ(Vec2::Lerp(c, d, -3), c);
    const Vec2 e = Vec2::LerpUnclamped(c, d, 2);
    EXPECT_NEAR(e.x, -0.7f, 1e-6f);
    EXPECT_NEAR(e.y, 1.1f, 1e-6f);
}

TEST(VecTest, ProjectOnPlane) {
    // The normal need not be unit length: the dot product is 10 and the squared length 25, so 0.4
    // of (0, 5, 0) is taken away, leaving (1, 0, 3). Leaving out the division would give a y far
    // from 0.
    EXPECT_TRUE(Near(Vec3::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
    const Vec3 n(1, 1, -2);
    const Vec3 p = Vec3::ProjectOnPlane({3, -1, 4}, n);
    EXPECT_NEAR(Vec3::Dot(p, n), 0, 1e-5f);
    EXPECT_TRUE(Near(p, Vec3::ProjectOnPlane({3, -1, 4}, n * 1000.0f)));
    // A zero normal defines no plane, so the vector comes back unchanged.
    EXPECT_EQ(Vec3::ProjectOnPlane({1, 2, 3}, Vec3::Zero()), Vec3(1, 2, 3));
}

TEST(VecTest, OperatorsAndProducts) {
    Vec3 v(1, 2, 3);
    v += {1, 1, 1};
    v -= {0, 1, 0};
    v *= 2;
    v /= 4;
    // The steps run (2, 3, 4), (2, 2, 4), (4, 4, 8), (1, 1, 2). All are small whole numbers, which
    // floats hold exactly, so == is fair.
    EXPECT_EQ(v, Vec3(1, 1, 2));
    EXPECT_EQ(-v + 2.0f * v - v * 1.0f, Vec3::Zero());
    EXPECT_EQ(Vec3::Scale({1, 2, 3}, {4, -5, 0.5f}), Vec3(4, -10, 1.5f));
    // Equality has no tolerance, so even 1e-30 counts as different from zero. Arrival loops
    // elsewhere in these tests depend on this.
    EXPECT_NE(Vec3(0, 0, 1e-30f), Vec3::Zero());
    Vec2 w(4, 6);
    w += Vec2::One();
    w /= 5;
    EXPECT_EQ(w, Vec2(1, 1.4f));
    EXPECT_EQ(-w + w, Vec2::Zero());
    EXPECT_FLOAT_EQ(Vec2::Dot({1, 2}, {3, -4}), -5);
    // Products are summed wide, so huge cancelling terms give 0 rather than inf - inf.
    EXPECT_EQ(Vec3::Dot({FLT_MAX, FLT_MAX, 0}, {FLT_MAX, -FLT_MAX, 0}), 0.0f);
    // FLT_MAX squared is about 1.2e77, too large for float but well within double, so equal
    // products cancel to exactly 0.
    EXPECT_EQ(Vec3::Cross({FLT_MAX, FLT_MAX, 0}, {FLT_MAX, FLT_MAX, 0}), Vec3::Zero());
}

// ---- scalars -----------------------------------------------------------------------------------

TEST(ScalarTest, ClampAndLerp) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 0, 3), 2);
    EXPECT_EQ(Clamp01(1.5f), 1);
    EXPECT_EQ(Clamp01(-0.5f), 0);
    // As with vectors, t = 1 must give the end value itself, and values of t beyond the range stop
    // at the nearer end.
    EXPECT_EQ(Lerp(0.1f, 0.7f, 1), 0.7f);
    EXPECT_EQ(Lerp(0.1f, 0.7f, 3), 0.7f);
    EXPECT_EQ(Lerp(0.1f, 0.7f, -3), 0.1f);
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 3), 8);
    EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, -1), 0);
    EXPECT_EQ(Lerp(-FLT_MAX, FLT_MAX, 0.5f), 0.0f);  // b - a would overflow
}

TEST(ScalarTest, MoveTowards) {
    EXPECT_EQ(MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(MoveTowards(0.1f, 0.7f, 5), 0.7f);
    EXPECT_EQ(MoveTowards(10, 0, 3), 7);
    // A negative step moves away from the target, from 0 to -3, but a value already at its target
    // does not move.
    EXPECT_EQ(MoveTowards(0, 10, -3), -3);
    EXPECT_EQ(MoveTowards(5, 5, -3), 5);
    EXPECT_FLOAT_EQ(MoveTowards(-FLT_MAX, FLT_MAX, 1e38f), -FLT_MAX + 1e38f);
}

TEST(ScalarTest, DeltaAngleIsTheShortTurn) {
    struct Case {
        float current, target, expected;
    };
    // The result lies above -180 and up to 180, so a half turn always reads +180, whichever way it
    // was asked for. For -720 to 725 the difference is 1445, and four whole turns less leaves 5.
    // In the last row 1e-6 - 180 rounds to -180 in float, so the range must be enforced after
    // rounding.
    const Case cases[] = {
        {0, 90, 90},    {0, 270, -90}, {0, 180, 180},     {180, 0, 180},
        {0, -180, 180}, {350, 10, 20}, {10, 350, -20},    {-720, 725, 5},
        {0, 1080, 0},   {90, 90, 0},   {180, 1e-6f, 180},  // just above -180 before rounding
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.expected, 1e-4f)
            << c.current << " -> " << c.target;
    }
    // The uneven strides give many different remainders, over several turns in both signs. Adding
    // the result to the start must bring it round to the target.
    for (float cur = -1000; cur < 1000; cur += 37.3f) {
        for (float tgt = -1000; tgt < 1000; tgt += 41.9f) {
            const float d = DeltaAngle(cur, tgt);
            ASSERT_TRUE(d > -180 && d <= 180) << d;
            EXPECT_NEAR(DeltaAngle(cur + d, tgt), 0, 1e-3f);
        }
    }
}

TEST(ScalarTest, Approximately) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The tolerance grows with the size of the values but has a floor near zero. A gap of 0.5 is
    // accepted at 1e6 and 2 is not, while around 0 the limit lies between 5e-7 and 2e-6. The two
    // extremes differ by more than a float can hold, and that must not make them equal.
    const Case cases[] = {
        {1, 1, true},
        {1, 1.0000001f, true},
        {0, 5e-7f, true},
        {0, 2e-6f, false},
        {0, -0.0f, true},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2, false},
        {-FLT_MAX, FLT_MAX, false},
        {1, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must not change the answer, so the tolerance cannot depend on one
        // side alone.
        EXPECT_EQ(Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
}

TEST(ScalarTest, AngleConversions) {
    EXPECT_FLOAT_EQ(180 * kDeg2Rad, 3.14159265f);
    EXPECT_FLOAT_EQ(3.14159265f * kRad2Deg, 180);
}

// ---- no NaN out of finite input ----------------------------------------------------------------

TEST(NoNaNTest, AwkwardFiniteInputs) {
    // Only NaN is rejected in this test: an infinite or imprecise result passes, since some of
    // these inputs have no finite answer in float.
    const float big = FLT_MAX;
    const float denorm = std::numeric_limits<float>::denorm_min();
    const std::vector<Vec3> vs = {
        {0, 0, 0},           {-0.0f, 0, 0},          {denorm, 0, 0},
        {1e-20f, 1e-20f, 0}, {1e-6f, 0, 0},          {0, 1, 0},
        {0, -1, 0},          {0, 1, 1e-9f},          {1, 2, 3},
        {-3, 1e-7f, 0.5f},   {1e20f, -1e20f, 1e20f}, {big, -big, big},
        {big, big, 0},       {-big, 0, 1},
    };
    // The components of 1e-30 vanish when squared in float and those of FLT_MAX overflow, so a
    // norm formed in float would be 0 or infinite. Other rows cover both signs of the identity and
    // the pitches where Euler angles lock.
    const std::vector<Quat> qs = {
        {0, 0, 0, 0},
        {0, 0, 0, 1},
        {0, 0, 0, -1},
        {0, 1, 0, 0},
        {1e-30f, 0, 0, 1e-30f},
        {denorm, 0, 0, 0},
        {big, big, -big, big},
        {1e20f, 0, 0, 1e-20f},
        Quat::Euler(90, 30, 40),
        Quat::Euler(-90, 0, 0),
        Quat::Euler(12, 34, 56),
    };
    // These serve in turn as angles, blend factors, step sizes and clamp bounds, which is why
    // familiar angles stand beside extremes.
    const std::vector<float> fs = {-big, -1e20f, -720, -1, 0, 0.5f, 1, 2, 90, 180, 1e20f, big};

    // The generic parameter picks the HasNaN overload for a vector or a quaternion. The label
    // names the operation in the message, and EXPECT lets the sweep go on, so one run shows every
    // operation that fails.
    auto check = [](const std::string& what, auto value) { EXPECT_FALSE(HasNaN(value)) << what; };
    auto checkF = [](const std::string& what, float value) {
        EXPECT_FALSE(std::isnan(value)) << what;
    };

    // All ordered triples are tried, so Clamp also gets bounds with the lower one above the upper.
    for (float f : fs) {
        for (float g : fs) {
            for (float h : fs) {
                checkF("Lerp", Lerp(f, g, h));
                checkF("LerpUnclamped", LerpUnclamped(f, g, h));
                checkF("MoveTowards", MoveTowards(f, g, h));
                checkF("Clamp", Clamp(f, g, h));
                check("Euler", Quat::Euler(f, g, h));
                check("EulerRad", Quat::EulerRad({f, g, h}));
            }
            checkF("DeltaAngle", DeltaAngle(f, g));
        }
    }
    for (Vec3 a : vs) {
        checkF("Magnitude", a.Magnitude());
        check("Normalized", a.Normalized());
        checkF("Vec2 Magnitude", Vec2(a.x, a.y).Magnitude());
        checkF("Vec2 Normalized", Vec2(a.x, a.y).Normalized().x);
        check("LookRotation default up", Quat::LookRotation(a));
        for (float f : fs) {
            check("AngleAxis", Quat::AngleAxis(f, a));
        }
        for (Vec3 b : vs) {
            checkF("Dot", Vec3::Dot(a, b));
            check("Cross", Vec3::Cross(a, b));
            checkF("Distance", Vec3::Distance(a, b));
            checkF("Angle", Vec3::Angle(a, b));
            // The axis comes from the same pair, so it is zero whenever the two vectors are
            // parallel or one is zero, which tests the sign choice with nothing to go on.
            checkF("SignedAngle", Vec3::SignedAngle(a, b, Vec3::Cross(a, b)));
            check("ProjectOnPlane", Vec3::ProjectOnPlane(a, b));
            check("LookRotation", Quat::LookRotation(a, b));
            check("FromToRotation", Quat::FromToRotation(a, b));
            for (float f : fs) {
                check("Vec3 Lerp", Vec3::Lerp(a, b, f));
                check("Vec3 LerpUnclamped", Vec3::LerpUnclamped(a, b, f));
                check("Vec3 MoveTowards", Vec3::MoveTowards(a, b, f));
            }
            for (Quat q : qs) {
                // Each vector from the list also serves as scale here, so zero, denormal and huge
                // factors all reach the division in the inverse.
                check("TransformPoint", TransformPoint(a, q, b, a));
                check("InverseTransformPoint", InverseTransformPoint(a, q, b, a));
                check("InverseTransformPoint", InverseTransformPoint(b, q, a, Vec3(1, 1, 1)));
            }
        }
    }
    for (Quat p : qs) {
        check("Normalized", p.Normalized());
        check("Inverse", Quat::Inverse(p));
        check("EulerAngles", p.EulerAngles());
        check("EulerAnglesRad", p.EulerAnglesRad());
        for (Vec3 v : vs) {
            check("rotate", p * v);
        }
        // Every ordered pair is covered, including a quaternion with itself and with the zero
        // quaternion, where the arc between the ends is zero or undefined.
        for (Quat q : qs) {
            check("product", p * q);
            checkF("Quat Dot", Quat::Dot(p, q));
            checkF("Quat Angle", Quat::Angle(p, q));
            for (float f : fs) {
                check("Slerp", Quat::Slerp(p, q, f));
                check("SlerpUnclamped", Quat::SlerpUnclamped(p, q, f));
                check("Quat Lerp", Quat::Lerp(p, q, f));
                check("RotateTowards", Quat::RotateTowards(p, q, f));
            }
        }
    }
}

}  // namespace
}  // namespace vorla
