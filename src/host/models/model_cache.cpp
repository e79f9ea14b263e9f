/*
 * Keeps one built model per name with the hash of its text: a matching hash hands back the shared
 * model, while a new name or changed text is built outside the lock and then stored.
 */
#include "host/models/model_cache.h"

#include "host/models/model_builder.h"

namespace vorla::models {

uint64_t ContentHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::optional<ContentError> ModelCache::Get(const std::string& name, const std::string& file,
                                            const std::string& text,
                                            std::shared_ptr<const Model>& out) {
    const uint64_t hash = ContentHash(text);
    {
        std::lock_guard lock(mutex_);
        auto it = models_.find(name);
        if (it != models_.end() && it->second.first == hash) {
            out = it->second.second;
            return std::nullopt;
        }
    }
    // Built outside the lock, so that models build side by side.
    auto model = std::make_shared<Model>();
    if (auto e = BuildModelFromText(name, file, text, *model)) return e;
    std::lock_guard lock(mutex_);
    // Two threads that miss on one name both build and both count; the later one replaces the
    // entry, and each caller keeps its own model.
    ++builds_;
    models_[name] = {hash, model};
    out = std::move(model);
    return std::nullopt;
}

size_t ModelCache::Builds() const {
    std::lock_guard lock(mutex_);
    return builds_;
}

}  // namespace vorla::models
