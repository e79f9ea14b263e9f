#pragma once
// A built model: bones in a tree and parts that hang on them, each part a mesh in its
// bone's frame. The animation poses bones (pose.h); the renderer draws each part with its
// bone's posed transform, so a pose never touches a vertex.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"
#include "host/models/mesh_data.h"

namespace vorla::models {

// What a bone does in the procedural poses, known from its name: "root", "body", "head",
// "hat", "hand.L", "hand.R", "foot.L", "foot.R", "ear.L", "ear.R", "tail", "jaw", "eyes".
// Any other bone keeps its rest place.
enum class BoneRole : uint8_t {
    None,
    Root,
    Body,
    Head,
    Hat,
    HandL,
    HandR,
    FootL,
    FootR,
    EarL,
    EarR,
    Tail,
    Jaw,
    Eyes
};

struct Bone {
    std::string name;
    int parent = -1;  // bones come after their parent
    // Rest transform relative to the parent bone (the model for a root bone).
    Vec3 restPosition;
    float restScale = 1;
    // Where the bone's pivot sits in the model at rest.
    Vec3 pivot;
    BoneRole role = BoneRole::None;
};

struct Part {
    std::string name;
    int bone = 0;
    // Not drawn while the character wears a hat.
    bool hiddenByHat = false;
    // Vertices relative to the bone's pivot, unscaled by the bones.
    MeshData mesh;
};

struct Model {
    std::string name;
    std::vector<Bone> bones;
    std::vector<Part> parts;
    // Of every part at rest, in model space.
    Vec3 boundsMin, boundsMax;

    int BoneIndex(const std::string& name) const;
    size_t TriangleCount() const;
};

}  // namespace vorla::models
