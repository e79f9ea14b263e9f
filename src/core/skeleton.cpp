/*
 * Samples keyframed clips into bone poses. WorldPose first has LocalPose fill the caller's buffer,
 * where each track's value at the given time is laid over the rest pose, then carries parent
 * transforms down in the same buffer. Nothing here wraps time or reads a clip's duration, so a
 * looping caller must wrap it first.
 */
#include "core/skeleton.h"

#include <algorithm>
#include <cmath>

namespace vorla {

float ApplyEase(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::In:
            return t * t;
        case Ease::Out:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOut:
            // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::Back: {
            // The usual back-out curve: about 10% past the target before it settles.
            const float c = 1.70158f, u = t - 1;
            return 1 + (c + 1) * u * u * u + c * u * u;
        }
        case Ease::Step:
            return t >= 1 ? 1.0f : 0.0f;
    }
    return t;
}

// Holds the first value before the first key and the last one after the last key. Keys at 1 s
// (value 0) and 3 s (value 10), linear, give 5 at 2 s.
Vec2 SkeletonTrack::At(float time) const {
    if (keys.empty()) return {0, 0};
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const SkeletonKey& a = keys[i - 1];
        const SkeletonKey& b = keys[i];
        // Strict, so a time exactly on a key counts as past it: a Step key has jumped by its own
        // time.
        if (time < b.time) {
            const float span = b.time - a.time;
            const float k = span > 0 ? ApplyEase(b.ease, (time - a.time) / span) : 1.0f;
            return a.value + (b.value - a.value) * k;
        }
    }
    return keys.back().value;
}

int SkeletonData::BoneIndex(std::string_view bone) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) return static_cast<int>(i);
    }
    return -1;
}

const SkeletonClip* SkeletonData::FindClip(std::string_view clip) const {
    for (const SkeletonClip& c : clips) {
        if (c.name == clip) return &c;
    }
    return nullptr;
}

void SkeletonData::LocalPose(const SkeletonClip* clip, float time,
                             std::vector<BoneTransform>& out) const {
    out.resize(bones.size());
    // Tracks add to or multiply what is here, so a reused buffer must start from rest again.
    for (size_t i = 0; i < bones.size(); ++i)
        out[i] = bones[i].rest;
    if (clip == nullptr) return;
    for (const SkeletonTrack& track : clip->tracks) {
        if (track.bone < 0 || static_cast<size_t>(track.bone) >= out.size()) continue;
        BoneTransform& t = out[static_cast<size_t>(track.bone)];
        const Vec2 v = track.At(time);
        switch (track.channel) {
            case BoneChannel::Move:
                t.position += v;
                break;
            case BoneChannel::Rotate:
                t.rotation += v.x;
                break;
            case BoneChannel::Scale:
                t.scale = {t.scale.x * v.x, t.scale.y * v.y};
                break;
            case BoneChannel::Alpha:
                t.alpha = v.x;
                break;
        }
    }
}

void SkeletonData::WorldPose(const SkeletonClip* clip, float time,
                             std::vector<BoneTransform>& out) const {
    LocalPose(clip, time, out);
    for (size_t i = 0; i < bones.size(); ++i) {
        const int p = bones[i].parent;
        if (p < 0) continue;
        // Parents come first, so theirs is already the world transform. A non-uniform scale
        // under a turn stretches along the child's own axes: flat sprites never shear.
        const BoneTransform& parent = out[static_cast<size_t>(p)];
        BoneTransform& t = out[i];
        const float r = parent.rotation * kDeg2Rad;
        const float c = std::cos(r), s = std::sin(r);
        const Vec2 scaled{t.position.x * parent.scale.x, t.position.y * parent.scale.y};
        // Scale, turn, then shift: a parent at (10, 0), turned 90 degrees and scaled by 2, puts a
        // child at (5, 0) on (10, 10).
        t.position = parent.position + Vec2{c * scaled.x - s * scaled.y, s * scaled.x + c * scaled.y};
        t.rotation += parent.rotation;
        t.scale = {t.scale.x * parent.scale.x, t.scale.y * parent.scale.y};
        t.alpha *= parent.alpha;
    }
}

// A skeleton of the same name is overwritten in place, so bone or clip pointers taken from the old
// one must not be kept.
void SkeletonLibrary::Add(SkeletonData data) {
    std::string name = data.name;
    skeletons_[name] = std::move(data);
}

const SkeletonData* SkeletonLibrary::Find(std::string_view name) const {
    auto it = skeletons_.find(name);
    return it == skeletons_.end() ? nullptr : &it->second;
}

}  // namespace vorla
