#pragma once
// Which key or pad button does what, for the keyboard and the gamepad apart, with the two
// comfort switches: the player's control settings as the host keeps them in the data
// directory (controls.json). Keys are named as SDL names them ("W", "Up", "Space"); pad
// buttons as SDL's game controller names them ("a", "dpup").
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "core/controls.h"

namespace vorla {

class Bindings {
public:
    using Device = InputEvent::Device;
    Bindings() { Reset(); }

    const std::string& Get(Device device, Action action, int slot) const;
    // The action a key or button is bound to, if any.
    std::optional<Action> Find(Device device, const std::string& code) const;
    // Puts `code` into the slot. Where it was bound before, the slot's old key takes its place,
    // so no key does two things. Refused (false) when that would leave the other action with
    // no key at all, or when the slot or the device is not one there is.
    bool Rebind(Device device, Action action, int slot, const std::string& code);
    void Reset();

    bool alerts = true;
    bool reducedMotion = false;

    bool operator==(const Bindings&) const = default;

private:
    using Slots = std::array<std::string, kBindingSlots>;
    std::array<Slots, kActionCount>& Table(Device device);
    const std::array<Slots, kActionCount>& Table(Device device) const;
    std::array<Slots, kActionCount> keyboard_;
    std::array<Slots, kActionCount> gamepad_;
    friend std::optional<std::string> ParseControls(const std::string&, Bindings&);
};

// "up", "down", "left", "right", "space", "escape".
const char* ActionName(Action action);
// The buttons a gamepad has, by SDL's names; a gamepad binding must be one of them.
bool IsPadButton(const std::string& code);

// The settings as the file holds them (a JSON object, one line).
std::string ControlsJson(const Bindings& bindings);
// Reads what ControlsJson wrote. Actions or switches left out keep their defaults; on error
// returns the reason and leaves `out` as it was.
std::optional<std::string> ParseControls(const std::string& text, Bindings& out);

// The file in the data directory. A missing file gives the defaults quietly; a damaged one
// is moved aside (FILE.bad) and `problem` gets the one line to report.
Bindings LoadControlsFile(const std::filesystem::path& file, std::string* problem);
// Writes the file whole (through a temporary file); false with `problem` when it cannot.
bool SaveControlsFile(const std::filesystem::path& file, const Bindings& bindings,
                      std::string* problem);

}  // namespace vorla
