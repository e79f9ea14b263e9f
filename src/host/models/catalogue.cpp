/*
 * Reads catalogue.json, loads every model it names and hands them out by skin id or by name.
 * LoadCatalogue checks the list and reads all texts on the calling thread, then builds the models
 * on up to the given number of threads and files them in list order once the workers have been
 * joined. That order matters, since a skin id is a position in its list, counted from 1. The
 * lookups return pointers to models the catalogue goes on holding.
 */
#include "host/models/catalogue.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

namespace vorla::models {

const Model* Catalogue::Prop(const std::string& name) const {
    for (const auto& m : props) {
        if (m->name == name) return m.get();
    }
    return nullptr;
}

namespace {

// Id 1 is models[0]. With first set, an id outside the list falls back to the front model; an
// empty list still gives null.
const Model* ById(const std::vector<std::shared_ptr<const Model>>& models, int id, bool first) {
    if (id >= 1 && static_cast<size_t>(id) <= models.size()) return models[id - 1].get();
    return first && !models.empty() ? models.front().get() : nullptr;
}

}  // namespace

const Model* Catalogue::Seeker(int id) const {
    return ById(seekers, id, true);
}

const Model* Catalogue::Body(int id) const {
    return ById(bodies, id, true);
}

const Model* Catalogue::Hat(int id) const {
    return ById(hats, id, false);
}

std::optional<ContentError> LoadCatalogue(const std::filesystem::path& dir, ModelCache& cache,
                                          Catalogue& out, unsigned threads) {
    out = Catalogue{};
    const std::filesystem::path listPath = dir / "catalogue.json";
    const std::string listFile = listPath.string();
    const auto listText = ReadFile(listPath);
    if (!listText) return ContentError{listFile, "", "cannot read the file"};
    nlohmann::json list;
    if (auto e = ParseJsonText(listFile, *listText, list)) return e;
    if (!list.is_object()) return ContentError{listFile, "", "expected an object"};

    // One model to build. Each job is worked on by a single thread, and into points at the list
    // inside out that the model joins at the end.
    struct Job {
        std::string name, file, text;
        std::vector<std::shared_ptr<const Model>>* into;
        std::shared_ptr<const Model> model;
        std::optional<ContentError> error;
    };
    std::vector<Job> jobs;
    // One set for all four groups, so a name may not appear in two of them either.
    std::set<std::string> seen;
    const std::pair<const char*, std::vector<std::shared_ptr<const Model>>*> groups[] = {
        {"seekers", &out.seekers},
        {"bodies", &out.bodies},
        {"hats", &out.hats},
        {"props", &out.props}};
    for (const auto& [key, value] : list.items()) {
        bool known = false;
        for (const auto& g : groups)
            known = known || key == g.first;
        if (!known) return ContentError{listFile, "", "unknown key \"" + key + "\""};
    }
    for (const auto& [key, into] : groups) {
        if (!list.contains(key) || !list[key].is_array() || list[key].empty()) {
            return ContentError{listFile, key, "expected a list of model names"};
        }
        for (size_t i = 0; i < list[key].size(); ++i) {
            const auto& n = list[key][i];
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            if (!n.is_string() || n.get<std::string>().empty()) {
                return ContentError{listFile, where, "expected a model name"};
            }
            const std::string name = n.get<std::string>();
            if (name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
                return ContentError{listFile, where, "a model name is a plain file name"};
            }
            if (!seen.insert(name).second) {
                return ContentError{listFile, where, "model \"" + name + "\" is listed twice"};
            }
            const std::filesystem::path path = dir / (name + ".json");
            auto text = ReadFile(path);
            if (!text) return ContentError{path.string(), "", "cannot read the file"};
            jobs.push_back({name, path.string(), std::move(*text), into, nullptr, std::nullopt});
        }
    }

    // hardware_concurrency may return 0 when it cannot tell; the clamp makes that 1.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each fetch of next claims one index, so no job is built twice. cache.Get runs on several
        // threads at once and must allow that.
        for (size_t i; (i = next++) < jobs.size();) {
            jobs[i].error = cache.Get(jobs[i].name, jobs[i].file, jobs[i].text, jobs[i].model);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share itself.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();

    // Going by list order makes both the skin ids and the error reported independent of which
    // thread finished first.
    for (Job& j : jobs) {
        if (j.error) {
            out = Catalogue{};
            return j.error;
        }
        j.into->push_back(std::move(j.model));
    }
    return std::nullopt;
}

}  // namespace vorla::models
