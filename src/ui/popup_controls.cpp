#include "ui/popup_controls.h"

#include <cctype>

#include "core/engine.h"
#include "core/widget_image.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

constexpr const char* kRowNames[kActionCount] = {"Up", "Down", "Left", "Right", "Space", "Escape"};

// The tab in front is orange, as the game's chosen things are; the other one blue.
constexpr Color kTabOn{1.0f, 0.62f, 0.16f, 1};
constexpr Color kTabOff{0.25f, 0.63f, 1.0f, 1};
constexpr Color kSlot{0.25f, 0.63f, 1.0f, 1};
constexpr Color kSlotWaiting{1.0f, 0.62f, 0.16f, 1};
constexpr Color kSwitchOn{0.4f, 0.8f, 0.27f, 1};
constexpr Color kSwitchOff{0.6f, 0.6f, 0.66f, 1};

Controls& Settings() {
    return Engine::Get().Service<Controls>();
}

void SetText(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.get()) l->text = text;
}

void Tint(SceneObject* o, Color c) {
    if (o == nullptr) return;
    if (auto* image = o->GetComponent<Image>()) image->color = c;
}

template <class C>
void TintOf(const Ref<C>& ref, Color c) {
    if (C* comp = ref.get()) Tint(&comp->Object(), c);
}

std::string Upper(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

std::string KeyLabel(InputEvent::Device device, const std::string& code) {
    if (code.empty()) return "-";
    if (device == InputEvent::Device::Gamepad) {
        struct Name {
            const char* code;
            const char* label;
        };
        static constexpr Name kPad[] = {
            {"dpup", "D-PAD UP"},       {"dpdown", "D-PAD DOWN"}, {"dpleft", "D-PAD LEFT"},
            {"dpright", "D-PAD RIGHT"}, {"leftshoulder", "LB"},   {"rightshoulder", "RB"},
            {"leftstick", "L3"},        {"rightstick", "R3"},     {"misc1", "SHARE"},
        };
        for (const Name& n : kPad)
            if (code == n.code) return n.label;
        return Upper(code);
    }
    if (code == "Up" || code == "Down" || code == "Left" || code == "Right")
        return Upper(code) + " ARROW";
    return Upper(code);
}

void PopupControls::OnCreate() {
    ui::Bind(BtnKeyboard, [this] { OnShowDevice(InputEvent::Device::Keyboard); });
    ui::Bind(BtnGamepad, [this] { OnShowDevice(InputEvent::Device::Gamepad); });
    ui::Bind(BtnAlerts, [this] { OnChangeAlerts(); });
    ui::Bind(BtnMotion, [this] { OnChangeMotion(); });
    ui::Bind(BtnReset, [this] { OnReset(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
    SceneObject* rows = Rows.get();
    if (rows == nullptr) return;
    for (int a = 0; a < kActionCount; ++a) {
        for (int s = 0; s < kBindingSlots; ++s) {
            SceneObject* slot =
                rows->FindChild(std::string(kRowNames[a]) + "/Key" + std::to_string(s));
            Button* button = slot != nullptr ? slot->GetComponent<Button>() : nullptr;
            if (button == nullptr) continue;
            button->AddListener([this, a, s] { OnPressSlot(static_cast<Action>(a), s); });
        }
    }
}

void PopupControls::OnActivated() {
    device_ = InputEvent::Device::Keyboard;
    Settings().CancelRebind();
    waitSlot_ = -1;
    Refresh();
}

void PopupControls::Tick() {
    Refresh();
}

void PopupControls::OnShowDevice(InputEvent::Device device) {
    ui::PlaySoundTouch();
    Settings().CancelRebind();
    device_ = device;
    Refresh();
}

void PopupControls::OnPressSlot(Action action, int slot) {
    ui::PlaySoundTouch();
    Settings().BeginRebind(device_, action, slot);
    waitAction_ = action;
    waitSlot_ = slot;
    Refresh();
}

void PopupControls::OnChangeAlerts() {
    ui::PlaySoundTouch();
    Controls& c = Settings();
    c.SetAlerts(!c.Alerts());
    Refresh();
}

void PopupControls::OnChangeMotion() {
    ui::PlaySoundTouch();
    Controls& c = Settings();
    c.SetReducedMotion(!c.ReducedMotion());
    Refresh();
}

void PopupControls::OnReset() {
    ui::PlaySoundTouch();
    Settings().ResetBindings();
    Refresh();
}

void PopupControls::OnClose() {
    ui::PlaySoundTouch();
    Settings().CancelRebind();
    waitSlot_ = -1;
    ui::Show(Card, true);
    Object().SetActive(false);
}

void PopupControls::Refresh() {
    const Controls& c = Settings();
    const bool waiting = c.Rebinding() && waitSlot_ >= 0;
    if (!c.Rebinding()) waitSlot_ = -1;
    const bool pad = device_ == InputEvent::Device::Gamepad;
    SetText(TxtTitle, !waiting ? "CONTROLS" : pad ? "PRESS A BUTTON" : "PRESS A KEY (ESC CANCELS)");
    TintOf(BtnKeyboard, pad ? kTabOff : kTabOn);
    TintOf(BtnGamepad, pad ? kTabOn : kTabOff);
    SetText(TxtAlerts, c.Alerts() ? "ALERTS ON" : "ALERTS OFF");
    TintOf(BtnAlerts, c.Alerts() ? kSwitchOn : kSwitchOff);
    SetText(TxtMotion, c.ReducedMotion() ? "REDUCED MOTION ON" : "REDUCED MOTION OFF");
    TintOf(BtnMotion, c.ReducedMotion() ? kSwitchOn : kSwitchOff);
    SceneObject* rows = Rows.get();
    if (rows == nullptr) return;
    for (int a = 0; a < kActionCount; ++a) {
        for (int s = 0; s < kBindingSlots; ++s) {
            SceneObject* slot =
                rows->FindChild(std::string(kRowNames[a]) + "/Key" + std::to_string(s));
            if (slot == nullptr) continue;
            const bool thisOne = waiting && static_cast<int>(waitAction_) == a && waitSlot_ == s;
            Tint(slot, thisOne ? kSlotWaiting : kSlot);
            if (SceneObject* text = slot->FindChild("Face/Text")) {
                if (auto* l = text->GetComponent<Label>()) {
                    l->text =
                        thisOne ? "..."
                                : KeyLabel(device_, c.Binding(device_, static_cast<Action>(a), s));
                }
            }
        }
    }
}

}  // namespace vorla
