#pragma once
// Every model the game shows, as assets/models/catalogue.json lists them: the seekers' looks,
// the hiders' bodies and the hats in the order of their skin ids, and the props by name.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/models/model.h"
#include "host/models/model_cache.h"
#include "host/scene/content.h"

namespace vorla::models {

struct Catalogue {
    std::vector<std::shared_ptr<const Model>> seekers, bodies, hats, props;

    // A prop by its model's name, or null.
    const Model* Prop(const std::string& name) const;
    // By 1-based skin id. A stored id may come from an older or tampered store, so one
    // outside the catalogue (0, negative, past the end) gives the first seeker look and the
    // first body rather than nothing, and no hat.
    const Model* Seeker(int id) const;
    const Model* Body(int id) const;
    const Model* Hat(int id) const;
};

// Reads the catalogue and every model it names from `dir` and builds them through the
// cache, on up to `threads` threads (0: as many as the machine has, at most 8). Stops at
// the first bad file, which is reported and leaves `out` empty.
std::optional<ContentError> LoadCatalogue(const std::filesystem::path& dir, ModelCache& cache,
                                          Catalogue& out, unsigned threads = 0);

}  // namespace vorla::models
