/*
 * Turns a clip and a time into bone transforms in two steps. PoseBones has ClipDeltas fill a table
 * of changes, one entry per bone role, and lays it over each bone's rest transform to get
 * parent-relative poses; ComposeBones then chains those down the hierarchy into model space.
 * BlendPoses mixes parent-relative poses, so it belongs between the two. Clip functions write just
 * the entries they move, so their table must start out at rest. Looping clips run on a phase from
 * 0 to 1, Attack and Die on seconds.
 */
#include "host/models/pose.h"

#include <algorithm>
#include <cmath>

namespace vorla::models {
namespace {

constexpr float kTau = 6.2831853f;
// Sizes the delta table from Eyes, so no role may have a larger value than Eyes, or At would index
// past the end.
constexpr int kRoles = static_cast<int>(BoneRole::Eyes) + 1;

// The turn, shift and squash a clip gives one kind of bone, on top of its rest transform.
// Angles in degrees: x tips forward, y turns right, z rolls (on the left side a positive roll
// swings what hangs below the pivot outward and what stands above it inward). Right-side
// bones get the values of their own role, so a clip says for itself whether the two sides
// mirror or swing in turn.
struct Delta {
    Vec3 offset;
    Vec3 euler;
    Vec3 scale{1, 1, 1};
};
using Deltas = Delta[kRoles];

Delta& At(Deltas& d, BoneRole r) {
    return d[static_cast<int>(r)];
}

// Starts and ends with zero speed; input outside 0..1 is clamped, so 0.25 gives 0.156 and 7 gives
// 1.
float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// 0 at a, 1 at b, eased.
float Span(float t, float a, float b) {
    return Smooth((t - a) / (b - a));
}

// Overshoots a little before it settles, for a springy landing.
float BackOut(float t) {
    t = Clamp01(t) - 1;
    const float s = 1.7f;
    return 1 + t * t * ((s + 1) * t + s);
}

// w is not clamped: the 1.1 that BackOut reaches has to carry the result past b for the overshoot
// to show.
Vec3 Mix(Vec3 a, Vec3 b, float w) {
    return a + (b - a) * w;
}

// Mixes Euler angles component by component, not as quaternions, so a turn goes through the angles
// between the two numbers given.
void Blend(const Deltas& a, const Deltas& b, float w, Deltas& out) {
    for (int i = 0; i < kRoles; ++i) {
        out[i] = {Mix(a[i].offset, b[i].offset, w), Mix(a[i].euler, b[i].euler, w),
                  Mix(a[i].scale, b[i].scale, w)};
    }
}

// Volume-keeping squash: s above 1 stretches up and thins.
Vec3 Squash(float s) {
    const float side = 1.0f / std::sqrt(std::max(s, 0.1f));
    return {side, s, side};
}

// Sets just the rotations of a left and right pair. Mirroring across the body's middle plane keeps
// the tip around x and negates y and z, so {55, 0, 100} on the left becomes {55, 0, -100} on the
// right.
void Sides(Deltas& d, BoneRole l, BoneRole r, Vec3 eulerLeft, bool mirror = true) {
    At(d, l).euler = eulerLeft;
    At(d, r).euler = mirror ? Vec3(eulerLeft.x, -eulerLeft.y, -eulerLeft.z) : eulerLeft;
}

void Idle(float p, Deltas& d) {
    const float b = std::sin(kTau * p);
    At(d, BoneRole::Body).scale = Squash(1 + 0.025f * b);
    At(d, BoneRole::Head).offset = {0, 0.012f * b, 0};
    // The added phase keeps head and ears from peaking together with the breathing.
    At(d, BoneRole::Head).euler = {0, 0, 3 * std::sin(kTau * p + 0.6f)};
    Sides(d, BoneRole::HandL, BoneRole::HandR, {0, 0, 6 + 5 * b});
    Sides(d, BoneRole::EarL, BoneRole::EarR, {0, 0, 6 * std::sin(kTau * p + 1.2f)});
    At(d, BoneRole::Tail).euler = {0, 14 * std::sin(kTau * p), 0};
    // One blink a loop.
    const float blink = 1 - std::max(0.0f, 1 - std::fabs(p - 0.92f) / 0.04f);
    At(d, BoneRole::Eyes).scale = {1, 0.1f + 0.9f * blink, 1};
}

void Run(float p, Deltas& d) {
    const float s = std::sin(kTau * p);
    // s covers one stride, left and right, per loop; its absolute value peaks twice, giving one
    // bounce per step.
    const float step = std::fabs(s);
    At(d, BoneRole::Root).offset = {0, 0.08f * step, 0};
    At(d, BoneRole::Root).euler = {9, 0, 0};
    At(d, BoneRole::Body).euler = {0, 7 * s, 4 * s};
    At(d, BoneRole::Body).scale = Squash(1 + 0.05f * (step - 0.5f));
    At(d, BoneRole::Head).euler = {-5, -4 * s, 0};
    At(d, BoneRole::FootL).euler = {-38 * s, 0, 0};
    At(d, BoneRole::FootR).euler = {38 * s, 0, 0};
    // Each foot lifts during its own half of the stride and stays down in the other.
    At(d, BoneRole::FootL).offset = {0, 0.05f * std::max(0.0f, s), 0};
    At(d, BoneRole::FootR).offset = {0, 0.05f * std::max(0.0f, -s), 0};
    // Hands swing against the foot on their own side. They are written out rather than passed to
    // Sides, which would give both the same x angle.
    At(d, BoneRole::HandL).euler = {45 * s, 0, 12};
    At(d, BoneRole::HandR).euler = {-45 * s, 0, -12};
    Sides(d, BoneRole::EarL, BoneRole::EarR, {-25 + 10 * step, 0, -8});
    At(d, BoneRole::Tail).euler = {-20, 25 * s, 0};
}

// Wind-up, strike at the hit, a short hold, then back to rest by the finish.
void Attack(float t, Deltas& d) {
    Deltas windup{}, strike{}, rest{};
    At(windup, BoneRole::Root).euler = {-12, 0, 0};
    At(windup, BoneRole::Root).offset = {0, 0, -0.08f};
    At(windup, BoneRole::Body).scale = Squash(1.07f);
    At(windup, BoneRole::Head).euler = {-10, 0, 0};
    // The strike sets no jaw angle, so the jaw closes from 28 degrees to 0 as the blow lands.
    At(windup, BoneRole::Jaw).euler = {28, 0, 0};
    Sides(windup, BoneRole::HandL, BoneRole::HandR, {-150, 0, 20});
    Sides(windup, BoneRole::EarL, BoneRole::EarR, {-20, 0, 10});

    At(strike, BoneRole::Root).euler = {22, 0, 0};
    At(strike, BoneRole::Root).offset = {0, 0, 0.35f};
    At(strike, BoneRole::Body).scale = Squash(0.9f);
    At(strike, BoneRole::Head).euler = {8, 0, 0};
    Sides(strike, BoneRole::HandL, BoneRole::HandR, {-35, 0, -10});
    Sides(strike, BoneRole::EarL, BoneRole::EarR, {25, 0, -15});
    At(strike, BoneRole::Eyes).scale = {1.1f, 0.7f, 1};

    if (t < 0.28f) {
        Blend(rest, windup, Span(t, 0, 0.28f), d);
    } else if (t < 0.4f) {
        // Accelerates into the hit instead of easing out of it.
        const float w = Clamp01((t - 0.28f) / 0.12f);
        Blend(windup, strike, w * w, d);
    } else if (t < 0.5f) {
        // Deltas is an array and cannot be assigned; blending strike with itself copies it.
        Blend(strike, strike, 0, d);
    } else {
        Blend(strike, rest, Span(t, 0.5f, 0.8f), d);
    }
}

void Scare(float p, Deltas& d) {
    // A whole number of shivers per loop, so the motion meets itself at the seam. It is zero at p
    // = 0, which gives ScareExit a centred pose to start from.
    const float shiver = std::sin(kTau * 8 * p);
    At(d, BoneRole::Root).offset = {0.018f * shiver, 0, 0};
    At(d, BoneRole::Body).scale = Squash(0.88f);
    At(d, BoneRole::Head).offset = {0, -0.05f, 0};
    At(d, BoneRole::Head).euler = {12, 0, 3 * shiver};
    // Paws flung up and out: a raised paw straight overhead would vanish into the head.
    Sides(d, BoneRole::HandL, BoneRole::HandR, {55, 0, 100 + 6 * shiver});
    Sides(d, BoneRole::EarL, BoneRole::EarR, {30, 0, -35});
    At(d, BoneRole::Tail).euler = {30, 0, 0};
    At(d, BoneRole::Eyes).scale = {1.2f, 1.25f, 1};
}

// Pops up, topples onto its back, bounces once and lies still.
void Die(float t, Deltas& d) {
    // Half a sine wave: highest at 0.225 s and back to 0 by 0.45 s, while the fall is already
    // under way.
    const float up = std::sin(kTau * 0.5f * Clamp01(t / 0.45f));
    const float fall = Span(t, 0.15f, 0.55f);
    // Another half wave, zero at both ends of its window, so switching it on and off causes no
    // jump.
    const float bounce = t > 0.55f && t < 0.8f ? std::sin(kTau * 0.5f * (t - 0.55f) / 0.25f) : 0;
    // Tipping backwards swings the model's back downward, so the fall also raises the root. The
    // 0.36 stays once up and bounce are over; at t = 0.3 the height is about 0.26 from the hop
    // plus 0.11 from the fall.
    At(d, BoneRole::Root).offset = {0, 0.3f * up + 0.36f * fall + 0.06f * bounce, -0.1f * fall};
    At(d, BoneRole::Root).euler = {-90 * fall, 0, 0};
    At(d, BoneRole::Body).scale = Squash(1 + 0.12f * up - 0.1f * bounce);
    At(d, BoneRole::Head).euler = {0, 0, 16 * fall};
    Sides(d, BoneRole::HandL, BoneRole::HandR, {-30 * fall, 0, 55 * fall});
    Sides(d, BoneRole::FootL, BoneRole::FootR, {-20 * fall, 0, 25 * fall});
    Sides(d, BoneRole::EarL, BoneRole::EarR, {0, 0, -40 * fall});
    At(d, BoneRole::Tail).euler = {40 * fall, 0, 0};
    At(d, BoneRole::Eyes).scale = {1, 1 - 0.88f * Span(t, 0.5f, 0.7f), 1};
}

void Win(float p, Deltas& d) {
    // Two hops per loop. hop takes the positive halves of the wave and land the negative ones, so
    // stretch and squash do not overlap.
    const float hop = std::max(0.0f, std::sin(kTau * 2 * p));
    const float land = std::max(0.0f, -std::sin(kTau * 2 * p));
    At(d, BoneRole::Root).offset = {0, 0.28f * hop, 0};
    // One full turn per loop: 360 degrees looks the same as 0, and the easing brings the spin to a
    // stop at the seam.
    At(d, BoneRole::Root).euler = {0, 360 * Smooth(p), 0};
    At(d, BoneRole::Body).scale = Squash(1 + 0.08f * hop - 0.1f * land);
    // Arms out to the sides and waving, where the head cannot hide them.
    const float wave = 18 * std::sin(kTau * 4 * p);
    Sides(d, BoneRole::HandL, BoneRole::HandR, {-15, 0, 115 + wave});
    Sides(d, BoneRole::FootL, BoneRole::FootR, {0, 0, 10 * hop});
    Sides(d, BoneRole::EarL, BoneRole::EarR, {-20 * hop, 0, -10});
    At(d, BoneRole::Tail).euler = {-30, 30 * std::sin(kTau * 4 * p), 0};
    At(d, BoneRole::Eyes).scale = {1.05f, 0.55f, 1};
}

void Lose(float p, Deltas& d) {
    const float sway = std::sin(kTau * p);
    At(d, BoneRole::Root).euler = {6, 0, 3 * sway};
    At(d, BoneRole::Body).scale = Squash(0.93f);
    At(d, BoneRole::Head).euler = {24, 0, 7 * sway};
    At(d, BoneRole::Head).offset = {0, -0.03f, 0};
    Sides(d, BoneRole::HandL, BoneRole::HandR, {12, 0, -4});
    Sides(d, BoneRole::EarL, BoneRole::EarR, {35, 0, -40});
    At(d, BoneRole::Tail).euler = {45, 0, 0};
    At(d, BoneRole::Eyes).scale = {1, 0.65f, 1};
}

// Expects d at rest values. length sets the phase of loops and the pace of ScareExit and Revive;
// Attack and Die ignore it.
void ClipDeltas(Clip clip, float t, float length, Deltas& d) {
    if (length <= 0) length = DefaultClipLength(clip);
    // Keeps the fraction of loops elapsed: Run with length 0.5 at 1.3 s is 2.6 loops, so p = 0.6.
    const float p = ClipLoops(clip) ? t / length - std::floor(t / length) : 0;
    switch (clip) {
        case Clip::Idle:
            Idle(p, d);
            break;
        case Clip::Run:
            Run(p, d);
            break;
        case Clip::Attack:
            Attack(t, d);
            break;
        case Clip::Scare:
            Scare(p, d);
            break;
        case Clip::ScareExit: {
            Deltas from{}, to{};
            Scare(0, from);
            Idle(0, to);
            // Ends on Idle at phase 0, so an Idle clip started afterwards continues without a
            // jump.
            Blend(from, to, BackOut(t / length), d);
            break;
        }
        case Clip::Die:
            Die(std::min(t, DefaultClipLength(Clip::Die)), d);
            break;
        case Clip::Revive: {
            Deltas from{}, to{};
            // Starts from the pose Die holds at its end. The overshoot carries the root from -90
            // degrees to about 9 past upright before it settles at 0.
            Die(DefaultClipLength(Clip::Die), from);
            Idle(0, to);
            Blend(from, to, BackOut(t / length), d);
            break;
        }
        case Clip::Win:
            Win(p, d);
            break;
        case Clip::Lose:
            Lose(p, d);
            break;
    }
}

// The matrix columns are the bone's scaled axes after rotation, so a point is scaled along those
// axes first, then turned, then moved.
Affine FromPose(const BonePose& p) {
    Affine a;
    const Vec3 x = p.rotation * Vec3(p.scale.x, 0, 0);
    const Vec3 y = p.rotation * Vec3(0, p.scale.y, 0);
    const Vec3 z = p.rotation * Vec3(0, 0, p.scale.z);
    a.m[0][0] = x.x, a.m[0][1] = y.x, a.m[0][2] = z.x, a.m[0][3] = p.position.x;
    a.m[1][0] = x.y, a.m[1][1] = y.y, a.m[1][2] = z.y, a.m[1][3] = p.position.y;
    a.m[2][0] = x.z, a.m[2][1] = y.z, a.m[2][2] = z.z, a.m[2][3] = p.position.z;
    return a;
}

// The result applies b first, then a. The unstored fourth row is taken as 0 0 0 1, which is why
// a's translation enters in the last column alone.
Affine Multiply(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = j == 3 ? a.m[i][3] : 0;
            for (int k = 0; k < 3; ++k)
                v += a.m[i][k] * b.m[k][j];
            r.m[i][j] = v;
        }
    }
    return r;
}

}  // namespace

// Matches the whole name, case included; anything else gives no clip.
std::optional<Clip> ClipFromName(std::string_view name) {
    static const std::pair<const char*, Clip> kNames[] = {
        {"Idle", Clip::Idle},           {"Run", Clip::Run},
        {"Attack", Clip::Attack},       {"Scare", Clip::Scare},
        {"ScareExit", Clip::ScareExit}, {"Die", Clip::Die},
        {"Revive", Clip::Revive},       {"Win", Clip::Win},
        {"Lose", Clip::Lose},
    };
    for (const auto& [n, c] : kNames) {
        if (name == n) return c;
    }
    return std::nullopt;
}

float DefaultClipLength(Clip clip) {
    switch (clip) {
        case Clip::Idle:
            return 1.2f;
        case Clip::Run:
            return 0.5f;
        case Clip::Attack:
            return 0.9f;
        case Clip::Scare:
            return 0.8f;
        case Clip::ScareExit:
            return 0.35f;
        case Clip::Die:
            return 1.0f;
        case Clip::Revive:
            return 0.6f;
        case Clip::Win:
            return 1.5f;
        case Clip::Lose:
            return 1.5f;
    }
    // Reached just for values outside the enum; it is positive because ClipDeltas divides by the
    // length.
    return 1;
}

bool ClipLoops(Clip clip) {
    return clip == Clip::Idle || clip == Clip::Run || clip == Clip::Scare || clip == Clip::Win ||
           clip == Clip::Lose;
}

Vec3 Affine::Apply(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Affine::ApplyDirection(Vec3 d) const {
    return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
            m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
            m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

void RestPose(const Model& model, std::span<BonePose> out) {
    for (size_t i = 0; i < model.bones.size() && i < out.size(); ++i) {
        const Bone& b = model.bones[i];
        out[i] = {b.restPosition, Quat::Identity(), {b.restScale, b.restScale, b.restScale}};
    }
}

// Negative times pose as 0. Bones that share a role get the same delta. The rest transform has no
// rotation, so the clip's angles are used as they are; the offset is added in the parent's units,
// unscaled by restScale.
void PoseBones(const Model& model, Clip clip, float seconds, float length,
               std::span<BonePose> out) {
    Deltas d{};
    ClipDeltas(clip, std::max(seconds, 0.0f), length, d);
    for (size_t i = 0; i < model.bones.size() && i < out.size(); ++i) {
        const Bone& b = model.bones[i];
        const Delta& delta = d[static_cast<int>(b.role)];
        if (b.role == BoneRole::None) {
            out[i] = {b.restPosition, Quat::Identity(), {b.restScale, b.restScale, b.restScale}};
            continue;
        }
        out[i].position = b.restPosition + delta.offset;
        out[i].rotation = Quat::Euler(delta.euler);
        out[i].scale = delta.scale * b.restScale;
    }
}

void BlendPoses(std::span<const BonePose> a, std::span<const BonePose> b, float w,
                std::span<BonePose> out) {
    const size_t n = std::min({a.size(), b.size(), out.size()});
    for (size_t i = 0; i < n; ++i) {
        // Entry i is built from entry i of both inputs before it is stored, which is what lets out
        // share storage with them.
        out[i] = {Mix(a[i].position, b[i].position, w),
                  Quat::Slerp(a[i].rotation, b[i].rotation, w), Mix(a[i].scale, b[i].scale, w)};
    }
}

void ComposeBones(const Model& model, std::span<const BonePose> local, std::span<Affine> out) {
    for (size_t i = 0; i < model.bones.size() && i < local.size() && i < out.size(); ++i) {
        const int parent = model.bones[i].parent;
        const Affine own = FromPose(local[i]);
        // Reads the parent's finished transform, so parents must come before their children in
        // model.bones. A negative parent marks a root, whose own pose is already in model space.
        out[i] = parent >= 0 ? Multiply(out[parent], own) : own;
    }
}

}  // namespace vorla::models
