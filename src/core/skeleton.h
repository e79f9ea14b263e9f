#pragma once
// Flat 2D skeletons for the screens: bones in a tree, each carrying one rigid sprite, moved
// by keyframed clips. The data comes from content (assets/skeletons); this is the pose
// maths, the same headless and on screen.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math.h"

namespace vorla {

// How a key is reached from the key before it.
enum class Ease {
    Linear,
    In,     // starts slow
    Out,    // ends slow
    InOut,  // slow at both ends
    Back,   // overshoots a little and settles
    Step,   // holds the previous value, then jumps
};
// 0..1 progress through a segment, eased; Back may leave 0..1 in between.
float ApplyEase(Ease ease, float t);

// A bone's place relative to its parent's origin, in skeleton units (y down, degrees
// clockwise, like the widgets).
struct BoneTransform {
    Vec2 position{0, 0};
    float rotation = 0;
    Vec2 scale{1, 1};
    float alpha = 1;
};

struct SkeletonBone {
    std::string name;
    int parent = -1;  // always an earlier bone, so the list is also the drawing order
    BoneTransform rest;
    std::string sprite;  // empty: the bone only carries its children
    Vec2 size{0, 0};     // the sprite's box, in skeleton units
    Vec2 pivot{0.5f, 0.5f};  // where in the sprite's box the bone's origin sits
    Color color = Color::White();
};

enum class BoneChannel { Move, Rotate, Scale, Alpha };

// Keys of one value of one bone. Move adds to the rest position, Rotate to the rest angle,
// Scale multiplies the rest scale; Alpha replaces the rest opacity, so that a part hidden at
// rest (a sparkle) can appear. Rotate and Alpha use x only.
struct SkeletonKey {
    float time = 0;
    Vec2 value{0, 0};
    Ease ease = Ease::Linear;  // into this key from the one before
};
struct SkeletonTrack {
    int bone = 0;
    BoneChannel channel = BoneChannel::Move;
    std::vector<SkeletonKey> keys;  // by time, at least one
    Vec2 At(float time) const;
};

struct SkeletonEvent {
    float time = 0;
    std::string name;
};

struct SkeletonClip {
    std::string name;
    float duration = 1;  // seconds
    std::vector<SkeletonTrack> tracks;
    std::vector<SkeletonEvent> events;  // by time
};

struct SkeletonData {
    std::string name;
    std::string file;
    Vec2 size{100, 100};  // the design box, centred on the origin, fitted into the view's rect
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonClip> clips;

    int BoneIndex(std::string_view bone) const;
    const SkeletonClip* FindClip(std::string_view clip) const;
    // Every bone's transform relative to its parent at `time` seconds into `clip` (the rest
    // pose without one).
    void LocalPose(const SkeletonClip* clip, float time, std::vector<BoneTransform>& out) const;
    // The same relative to the skeleton's origin: parents' moves, turns, scales and fades
    // carried down to their children.
    void WorldPose(const SkeletonClip* clip, float time, std::vector<BoneTransform>& out) const;
};

// The skeletons the content holds, by name. Published as an engine service by the host.
class SkeletonLibrary {
public:
    void Add(SkeletonData data);
    const SkeletonData* Find(std::string_view name) const;
    size_t Size() const { return skeletons_.size(); }

private:
    std::map<std::string, SkeletonData, std::less<>> skeletons_;
};

}  // namespace vorla
