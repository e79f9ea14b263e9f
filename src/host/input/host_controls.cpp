#include "host/input/host_controls.h"

namespace vorla {

void HostControls::BeginRebind(Device device, Action action, int slot) {
    if (device == Device::None || slot < 0 || slot >= kBindingSlots) return;
    rebinding_ = true;
    device_ = device;
    action_ = action;
    slot_ = slot;
}

void HostControls::ResetBindings() {
    const bool alerts = bindings_.alerts;
    const bool reduced = bindings_.reducedMotion;
    bindings_.Reset();
    bindings_.alerts = alerts;
    bindings_.reducedMotion = reduced;
    rebinding_ = false;
    Save();
}

void HostControls::SetAlerts(bool on) {
    if (bindings_.alerts == on) return;
    bindings_.alerts = on;
    Save();
}

void HostControls::SetReducedMotion(bool on) {
    if (bindings_.reducedMotion == on) return;
    bindings_.reducedMotion = on;
    Save();
}

bool HostControls::TakeForRebind(const InputEvent& e) {
    if (!rebinding_ || e.kind != InputEvent::Kind::Button) return false;
    // Let-gos pass, so a key held when the rebinding began still comes up in the game.
    if (!e.down) return false;
    if (e.device == Device::Keyboard && e.name == "Escape") {
        rebinding_ = false;
        return true;
    }
    // A press of the other device is swallowed: the player is choosing, not playing.
    if (e.device != device_) return true;
    rebinding_ = false;
    if (bindings_.Rebind(device_, action_, slot_, e.name)) Save();
    return true;
}

void HostControls::Save() {
    if (file_.empty()) return;
    std::string problem;
    if (!SaveControlsFile(file_, bindings_, &problem) && onError) onError(problem);
}

}  // namespace vorla
