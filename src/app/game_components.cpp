#include "app/game_components.h"

namespace vorla {

void RegisterGameComponents(ComponentRegistry& /*registry*/) {
    // The game's components register here as they arrive.
}

}  // namespace vorla
