#pragma once
// Procedural animation: a clip and a time give every bone of a model its transform. Poses are
// written into storage the caller owns, so posing a model each frame allocates nothing.
//
// The timed events of the seekers' attack stay where the animators put them: the strike
// lands at 0.4 s (TakeDamage) and the body is back at rest by 0.8 s (AttackFinish).
#include <optional>
#include <span>
#include <string_view>

#include "core/math.h"
#include "host/models/model.h"

namespace vorla::models {

enum class Clip : uint8_t { Idle, Run, Attack, Scare, ScareExit, Die, Revive, Win, Lose };

// The animators' state names, and "ScareExit" and "Revive" for the way out of Scare and Die.
std::optional<Clip> ClipFromName(std::string_view name);
// Lengths the clips were made for; the animators' own lengths may differ for loops, which
// are posed by phase. Clips that do not loop hold their last pose.
float DefaultClipLength(Clip clip);
bool ClipLoops(Clip clip);

// A bone's transform relative to its parent: translate, then rotate, then scale.
struct BonePose {
    Vec3 position;
    Quat rotation = Quat::Identity();
    Vec3 scale{1, 1, 1};
};

// Row-major 3 x 4: a rotation-and-scale block and a translation column.
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vec3 Apply(Vec3 p) const;
    Vec3 ApplyDirection(Vec3 d) const;  // without the translation, not renormalised
};

// `out` has at least one entry per bone. `seconds` is time since the clip began; loops take
// their phase from `length` (<= 0: the default length).
void PoseBones(const Model& model, Clip clip, float seconds, float length, std::span<BonePose> out);
void RestPose(const Model& model, std::span<BonePose> out);
// Per bone, w = 0 gives a and w = 1 gives b; the two may be the same span as out.
void BlendPoses(std::span<const BonePose> a, std::span<const BonePose> b, float w,
                std::span<BonePose> out);
// Model-space transform of each bone; a part's vertices go through its bone's transform.
void ComposeBones(const Model& model, std::span<const BonePose> local, std::span<Affine> out);

}  // namespace vorla::models
