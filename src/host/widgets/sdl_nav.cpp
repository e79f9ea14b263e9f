/*
 * Turns one raw SDL event into at most one widget key, keeping no state between calls, so its
 * caller can simply try it on each event. The event type is tested before the matching union
 * member is read.
 */
#include "host/widgets/sdl_nav.h"

#include <SDL.h>

namespace vorla {

std::optional<NavKey> NavKeyOf(const SDL_Event& e) {
    // SDL also sends key-down while a key is held, and the repeat flag is not looked at, so a held
    // arrow keeps giving keys.
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
            case SDLK_UP:
                return NavKey::Up;
            case SDLK_DOWN:
                return NavKey::Down;
            case SDLK_LEFT:
                return NavKey::Left;
            case SDLK_RIGHT:
                return NavKey::Right;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                return NavKey::Press;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                return NavKey::Back;
            // Kept apart from Back, so erasing a character is not taken for leaving.
            case SDLK_BACKSPACE:
                return NavKey::Backspace;
            default:
                return std::nullopt;
        }
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                return NavKey::Up;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                return NavKey::Down;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                return NavKey::Left;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                return NavKey::Right;
            case SDL_CONTROLLER_BUTTON_A:
                return NavKey::Press;
            case SDL_CONTROLLER_BUTTON_B:
                return NavKey::Back;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace vorla
