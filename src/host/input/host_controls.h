#pragma once
// The control settings as a service of the game: the bindings and switches of
// host/input/bindings.h, saved to their file at each change, and the rebinding that waits
// for the next key. The input queue asks it first about every key event.
#include <filesystem>
#include <functional>
#include <string>

#include "host/input/bindings.h"

namespace vorla {

class HostControls final : public Controls {
public:
    using Device = InputEvent::Device;
    // `file` empty: kept in memory only (a replay, a test).
    explicit HostControls(Bindings bindings = {}, std::filesystem::path file = {})
        : bindings_(std::move(bindings)), file_(std::move(file)) {}

    // A save that failed, in one line.
    std::function<void(const std::string&)> onError;

    std::string Binding(Device device, Action action, int slot) const override {
        return bindings_.Get(device, action, slot);
    }
    void BeginRebind(Device device, Action action, int slot) override;
    void CancelRebind() override { rebinding_ = false; }
    bool Rebinding() const override { return rebinding_; }
    void ResetBindings() override;
    bool Alerts() const override { return bindings_.alerts; }
    void SetAlerts(bool on) override;
    bool ReducedMotion() const override { return bindings_.reducedMotion; }
    void SetReducedMotion(bool on) override;

    const Bindings& Current() const { return bindings_; }
    // While a rebinding waits: takes a key going down as the new binding (Escape on the
    // keyboard gives up) and returns true, so the game does not see it.
    bool TakeForRebind(const InputEvent& e);

private:
    void Save();
    Bindings bindings_;
    std::filesystem::path file_;
    bool rebinding_ = false;
    Device device_ = Device::Keyboard;
    Action action_ = Action::Up;
    int slot_ = 0;
};

}  // namespace vorla
