/*
 * Switches the main scene's panels and popups on and off and writes the match HUD's texts and
 * icons. OnCreate registers the object both as UIManager::instance and as MatchHud::instance,
 * hides everything but the home panel, and lets CheckRate decide whether to ask for a rating.
 * After that it reacts to calls: the HUD methods take plain numbers from the caller and keep none
 * of them, and references that are unset are skipped.
 */
#include "ui/ui_manager.h"

#include <cmath>
#include <cstdio>

#include "core/engine.h"
#include "core/prefs.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"
#include "ui/popup_lose.h"
#include "ui/popup_rate.h"

namespace vorla {

UIManager* UIManager::instance = nullptr;

namespace {

void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.get()) obj->SetActive(shown);
}
void ShowLabel(const Ref<Label>& l, bool shown) {
    if (Label* label = l.get()) label->Object().SetActive(shown);
}
// The four menu popups ask for an interstitial without the pacing; the ads decide.
void MenuAdvert() {
    if (AdsController::instance != nullptr) AdsController::instance->ShowInterstitial(false);
}

}  // namespace

void UIManager::Describe(Fields<UIManager>& f) {
    f.Add("txtReadyTime", &UIManager::txtReadyTime);
    f.Add("txtGameTime", &UIManager::txtGameTime);
    f.Add("ImgHideIcons", &UIManager::ImgHideIcons);
    f.Add("SprHideIcons", &UIManager::SprHideIcons);
    f.Add("PopupSelectMode", &UIManager::PopupSelectMode);
    f.Add("PopupLose", &UIManager::PopupLose);
    f.Add("PopupWin", &UIManager::PopupWin);
    f.Add("PanelStart", &UIManager::PanelStart);
    f.Add("PanelInGame", &UIManager::PanelInGame);
    f.Add("PopupSkin", &UIManager::PopupSkin);
    f.Add("PopupSpin", &UIManager::PopupSpin);
    f.Add("PopupBox", &UIManager::PopupBox);
    f.Add("PopupSetting", &UIManager::PopupSetting);
    f.Add("PopupRate", &UIManager::PopupRate);
    f.Add("Joystick", &UIManager::Joystick);
    f.Add("BtnShowPopupSpin", &UIManager::BtnShowPopupSpin);
    f.Add("BtnShowPopupBox", &UIManager::BtnShowPopupBox);
}

// Each pointer is cleared only if it still names this object, so a manager destroyed after its
// successor was created does not wipe out the successor's registration.
UIManager::~UIManager() {
    if (instance == this) instance = nullptr;
    if (MatchHud::instance == this) MatchHud::instance = nullptr;
}

void UIManager::OnCreate() {
    instance = this;
    MatchHud::instance = this;
    if (Button* spin = BtnShowPopupSpin.get()) spin->AddListener([this] { OnShowPopupSpin(); });
    if (Button* box = BtnShowPopupBox.get()) box->AddListener([this] { OnShowPopupBox(); });
    Show(PanelInGame, false);
    Show(Joystick, false);
    ShowLabel(txtReadyTime, false);
    ShowLabel(txtGameTime, false);
    // The popups must be hidden before CheckRate runs, since it may show PopupRate, which this
    // loop would hide again.
    for (const auto* popup : {&PopupSelectMode, &PopupLose, &PopupWin, &PopupSetting, &PopupSkin,
                              &PopupSpin, &PopupRate, &PopupBox})
        Show(*popup, false);
    CheckRate();
}

void UIManager::OnFirstFrame() {
    CheckRate();
}

void UIManager::CheckRate() {
    Show(PanelStart, true);
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    const int level = data->GetLevel();
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    if (analytics == nullptr || !analytics->GetConfigValue("EnableRateGame").BooleanValue()) return;
    // Levels 5 and 10 pass, 11 does not; level 0 passes too.
    if (level % 5 != 0) return;
    if (data->IsRateGame()) return;
    Prefs& prefs = Engine::Get().Service<Prefs>();
    const std::string marker = pref_keys::ShowRateInLevel(level);
    if (prefs.GetInt(marker, 0) != 0) return;
    // The marker belongs to one level and is written before the popup appears, so the same level
    // does not ask again even if the player gives no rating.
    prefs.SetInt(marker, 1);
    Show(PanelStart, false);
    Show(PopupRate, true);
    if (SceneObject* popup = PopupRate.get()) {
        // Inside the class the member PopupRate hides the type of the same name, hence the vorla::
        // prefix; PopupLose needs it below for the same reason.
        if (auto* rate = popup->GetComponent<vorla::PopupRate>()) {
            // The callback keeps its own copy of the panel's Ref instead of this, so it does not
            // depend on the manager still existing when the popup closes.
            Ref<SceneObject> home = PanelStart;
            rate->SetCloseCallback([home] { Show(home, true); });
        }
    }
}

void UIManager::ShowPanelInGame() {
    // A target of -1 lies below every index, so all the icons start hidden until the first real
    // count arrives.
    UpdateHideIcons(0, -1);
    Show(PanelInGame, true);
    Show(Joystick, true);
}

// With 2 killed of a target of 5, icons 0 to 4 are shown and 0 and 1 take the caught picture. A
// target larger than the list simply shows all the icons there are.
void UIManager::UpdateHideIcons(int killed, int target) {
    for (size_t i = 0; i < ImgHideIcons.size(); ++i) {
        Image* icon = ImgHideIcons[i].get();
        if (icon == nullptr) continue;
        const int n = static_cast<int>(i);
        icon->Object().SetActive(n < target);
        const size_t which = n < killed ? 1 : 0;
        if (which < SprHideIcons.size()) icon->sprite = SprHideIcons[which];
    }
}

void UIManager::UpdateReadyTime(bool isHideMode, int time) {
    Label* label = txtReadyTime.get();
    if (label == nullptr) return;
    label->Object().SetActive(true);
    // "GO!" stays on screen until StopUpdateReadyTime hides the label; nothing here times it out.
    if (time <= 0) {
        label->text = "GO!";
    } else {
        label->text = (isHideMode ? "TIME TO HIDE " : "START IN ") + std::to_string(time);
    }
}

void UIManager::StopUpdateReadyTime() {
    ShowLabel(txtReadyTime, false);
}

std::string UIManager::ClockText(float time) {
    // Whole seconds, fractions dropped; anything not a finite count of seconds reads 0.
    const double whole = std::isfinite(time) && time > 0 ? std::floor(time) : 0.0;
    // The limit keeps the cast within the range of long long, as converting a larger double would
    // be undefined.
    const long long seconds = whole < 1e15 ? static_cast<long long>(whole) : 0;
    char text[8];
    // 125.9 reads "02:05", and 3600 wraps to "00:00". Both fields stay within 0 to 59, so the text
    // and its terminator take 6 of the 8 chars.
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

void UIManager::UpdateGameTime(float time) {
    Label* label = txtGameTime.get();
    if (label == nullptr) return;
    label->Object().SetActive(true);
    label->text = ClockText(time);
    // The colour goes by the unrounded time: 5.9 reads "00:05" in white, and the text turns red at
    // exactly 5.
    label->color = time > 5 ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1};
}

void UIManager::ShowJoystick() {
    Show(Joystick, true);
}

void UIManager::OnShowPopupLose(bool IsEnableRevive) {
    if (SceneObject* popup = PopupLose.get()) {
        // Setup runs before the popup is activated, so the popup already knows whether a revive is
        // on offer when it appears.
        if (auto* lose = popup->GetComponent<vorla::PopupLose>()) lose->Setup(IsEnableRevive);
    }
    Show(PopupLose, true);
    Show(Joystick, false);
}

void UIManager::OnShowPopupWin() {
    Show(PopupWin, true);
    Show(Joystick, false);
}

void UIManager::OnShowPopupSelectMode() {
    Show(PopupSelectMode, true);
}

void UIManager::OnShowPopupSkin() {
    MenuAdvert();
    Show(PopupSkin, true);
}
void UIManager::OnShowPopupSpin() {
    MenuAdvert();
    Show(PopupSpin, true);
}
void UIManager::OnShowPopupBox() {
    MenuAdvert();
    Show(PopupBox, true);
}
void UIManager::OnShowPopupSetting() {
    MenuAdvert();
    Show(PopupSetting, true);
}

}  // namespace vorla
