#include "core/engine.h"

#include <cstdio>
#include <cstdlib>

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

void Log(std::string_view text) {
    Engine::Get().Log(text);
}

void LogError(std::string_view text) {
    Engine::Get().LogError(text);
}

}  // namespace vorla
