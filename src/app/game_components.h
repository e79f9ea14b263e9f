#pragma once
#include "core/registry.h"

namespace vorla {

// Every component type the content files may name.
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace vorla
