#pragma once
#include "core/registry.h"

namespace vorla {

// Every component type the content files may name.
void RegisterGameComponents(ComponentRegistry& registry);

// The part of them around the match: progress, the outside services, the match, its level
// and spawners, and the loading scene; the actors are left to the caller.
void RegisterMatchComponents(ComponentRegistry& registry);

// The screens: the UI manager, the home panel, the HUD's parts and the popups.
void RegisterScreenComponents(ComponentRegistry& registry);

}  // namespace vorla
