/*
 * Keeps the pointer to the current engine and builds the default object walks on the host's
 * FindFirstMatching. ActiveObjects goes through ForEachObject, which turns that search over
 * components into a visit of their objects.
 */
#include "core/engine.h"

#include <cstdio>
#include <cstdlib>

#include "core/component.h"
#include "core/scene_object.h"

namespace vorla {

namespace {
Engine* g_current = nullptr;
}

Engine& Engine::Get() {
    if (g_current == nullptr) {
        std::fputs("vorla: the engine was used before it started\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Engine::Exists() {
    return g_current != nullptr;
}

void Engine::SetCurrent(Engine* engine) {
    g_current = engine;
}

void Engine::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    // Components of one object that come in a row count once: three in a row give one visit.
    const SceneObject* last = nullptr;
    FindFirstMatching(
        [&visit, &last](Component& c) {
            if (&c.Object() != last) {
                last = &c.Object();
                visit(c.Object());
            }
            // Never reporting a match keeps the search going to its end.
            return false;
        },
        includeInactive);
}

const std::vector<SceneObject*>& Engine::ActiveObjects() {
    // Clearing keeps the vector's capacity, so repeated calls need not allocate again.
    active_objects_.clear();
    ForEachObject([this](SceneObject& o) { active_objects_.push_back(&o); }, false);
    return active_objects_;
}

void Log(std::string_view text) {
    Engine::Get().Log(text);
}

void LogError(std::string_view text) {
    Engine::Get().LogError(text);
}

}  // namespace vorla
