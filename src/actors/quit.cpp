/*
 * Each tick polls Escape and asks the engine to quit.
 */
#include "actors/quit.h"

#include "core/engine.h"
#include "core/input.h"

namespace vorla {

void Quit::Tick() {
    if (Engine::Get().GetInput().KeyDown(Key::Escape)) Engine::Get().Quit();
}

}  // namespace vorla
