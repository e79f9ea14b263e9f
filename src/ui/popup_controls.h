#pragma once
// The settings popup's Controls page: the keys and pad buttons of the four directions and
// the game's two keys, two per action and device, rebound by pressing a slot and then the
// new key; Reset; and the Alerts and Reduced motion switches. What it shows comes from the
// host's control settings each frame, so a key taken while the page waits shows at once.
#include <array>
#include <string>

#include "core/component.h"
#include "core/controls.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"
#include "core/widget_label.h"

namespace vorla {

class PopupControls : public Component {
public:
    Ref<Button> BtnKeyboard;
    Ref<Button> BtnGamepad;
    Ref<Button> BtnAlerts;
    Ref<Button> BtnMotion;
    Ref<Button> BtnReset;
    Ref<Button> BtnClose;
    Ref<Label> TxtTitle;
    Ref<Label> TxtAlerts;
    Ref<Label> TxtMotion;
    // Holds one child per action ("Up", "Down", "Left", "Right", "Space", "Escape"), each with
    // the slot buttons "Key0" and "Key1" whose label is at "Face/Text".
    Ref<SceneObject> Rows;
    // The settings card to go back to.
    Ref<SceneObject> Card;

    static void Describe(Fields<PopupControls>& f) {
        f.Add("BtnKeyboard", &PopupControls::BtnKeyboard);
        f.Add("BtnGamepad", &PopupControls::BtnGamepad);
        f.Add("BtnAlerts", &PopupControls::BtnAlerts);
        f.Add("BtnMotion", &PopupControls::BtnMotion);
        f.Add("BtnReset", &PopupControls::BtnReset);
        f.Add("BtnClose", &PopupControls::BtnClose);
        f.Add("TxtTitle", &PopupControls::TxtTitle);
        f.Add("TxtAlerts", &PopupControls::TxtAlerts);
        f.Add("TxtMotion", &PopupControls::TxtMotion);
        f.Add("Rows", &PopupControls::Rows);
        f.Add("Card", &PopupControls::Card);
    }

    void OnCreate() override;
    void OnActivated() override;
    void Tick() override;

    void OnShowDevice(InputEvent::Device device);
    void OnPressSlot(Action action, int slot);
    void OnChangeAlerts();
    void OnChangeMotion();
    void OnReset();
    void OnClose();

    InputEvent::Device ShownDevice() const { return device_; }
    // Puts the texts and colours in line with the settings.
    void Refresh();

private:
    InputEvent::Device device_ = InputEvent::Device::Keyboard;
    // The slot waiting for its key, shown as "..." while the settings wait.
    Action waitAction_ = Action::Up;
    int waitSlot_ = -1;
};

// How a key or pad button is written on its slot: "W", "UP ARROW", "D-PAD LEFT", "A".
std::string KeyLabel(InputEvent::Device device, const std::string& code);

}  // namespace vorla
