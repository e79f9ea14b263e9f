#pragma once
// Built models by name and description: asking again for a model whose file has not changed
// hands back the model built before, so scenes and previews can ask freely. Safe to use from
// several threads at once; the catalogue builds its models in parallel through it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/models/model.h"
#include "host/scene/content.h"

namespace vorla::models {

class ModelCache {
public:
    std::optional<ContentError> Get(const std::string& name, const std::string& file,
                                    const std::string& text, std::shared_ptr<const Model>& out);
    // How many models were really built, not taken from the cache.
    size_t Builds() const;

private:
    mutable std::mutex mutex_;
    // By name, with the hash of the text the model was built from.
    std::unordered_map<std::string, std::pair<uint64_t, std::shared_ptr<const Model>>> models_;
    size_t builds_ = 0;
};

uint64_t ContentHash(const std::string& text);

}  // namespace vorla::models
