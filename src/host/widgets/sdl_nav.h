#pragma once
// Which widget key an SDL key or pad button is: arrows and the d-pad move the focus, Enter,
// Space and A press, Escape, the phone's back key and B go back.
#include <optional>

#include "host/widgets/widget_layer.h"

union SDL_Event;

namespace vorla {

// Key-down and pad-button-down events only; anything else is no widget key.
std::optional<NavKey> NavKeyOf(const SDL_Event& event);

}  // namespace vorla
