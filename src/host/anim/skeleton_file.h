#pragma once
// Skeleton files: assets/skeletons/NAME.json holds one skeleton (its bones with their sprites)
// and its clips. A bad file is refused whole, with the field that is wrong.
#include <filesystem>
#include <optional>
#include <string>

#include "core/skeleton.h"
#include "host/scene/content.h"

namespace vorla {

std::optional<ContentError> ParseSkeleton(const std::string& name, const std::string& file,
                                          const std::string& text, SkeletonData& out);
// Reads every *.json of the folder, in name order; stops at the first bad file. A missing
// folder holds no skeletons.
std::optional<ContentError> LoadSkeletons(const std::filesystem::path& dir, SkeletonLibrary& out);

}  // namespace vorla
