#pragma once
// The player's own control settings, kept by the host apart from the progress: which key or
// pad button does what, and the two comfort switches. The settings popup edits them; the
// host's input queue applies the bindings to every key event before the game sees it.
#include <string>
#include <string_view>

#include "core/input.h"

namespace vorla {

// What a key can be bound to: the four directions of "Movement" and the game's two keys.
enum class Action { Up, Down, Left, Right, Space, Escape };
inline constexpr int kActionCount = 6;
// Each action takes up to this many keys per device, so WASD and the arrows both walk.
inline constexpr int kBindingSlots = 2;

class Controls {
public:
    virtual ~Controls() = default;

    // The key or pad button in a slot ("W", "Up", "dpup", "a"), or "" for an empty slot.
    virtual std::string Binding(InputEvent::Device device, Action action, int slot) const = 0;
    // The next key (keyboard) or button (gamepad) pressed goes into that slot instead of to
    // the game; Escape on the keyboard gives up. A key bound elsewhere changes places with
    // the slot's old one.
    virtual void BeginRebind(InputEvent::Device device, Action action, int slot) = 0;
    virtual void CancelRebind() = 0;
    virtual bool Rebinding() const = 0;
    // Every binding back to the defaults; the switches stay.
    virtual void ResetBindings() = 0;

    // A pulse and a sound when a seeker starts chasing the player, and arrows toward the
    // seekers off screen. On by default.
    virtual bool Alerts() const = 0;
    virtual void SetAlerts(bool on) = 0;
    // No camera glide and no screen pulses. Off by default.
    virtual bool ReducedMotion() const = 0;
    virtual void SetReducedMotion(bool on) = 0;
};

}  // namespace vorla
