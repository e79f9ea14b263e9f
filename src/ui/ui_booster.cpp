/*
 * Polls BoosterControl on each Tick and copies its three values to the indicators, keeping no
 * state of its own; while no BoosterControl is found, the indicators stay as they were.
 */
#include "ui/ui_booster.h"

#include "actors/booster_control.h"
#include "core/engine.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

// The value decides both visibility and fill: 0.25 shows the indicator with a fill of 0.25, and 0
// hides it.
void Indicate(const Ref<SceneObject>& indicator, const Ref<Image>& fill, float value) {
    ui::Show(indicator, value > 0);
    if (Image* image = fill.get()) image->SetFillAmount(value);
}

}  // namespace

void UIBooster::OnFirstFrame() {
    for (const auto* o : {&ObjBoosterGhost, &ObjBoosterSpeed, &ObjBoosterSpeedX2})
        ui::Show(*o, false);
    for (const auto* i : {&ImgFillBoosterGhost, &ImgFillBoosterSpeed, &ImgFillBoosterSpeedX2}) {
        if (Image* image = i->get()) image->SetFillAmount(1);
    }
}

void UIBooster::Tick() {
    BoosterControl* boosters = Engine::Get().FindFirst<BoosterControl>();
    if (boosters == nullptr) return;
    Indicate(ObjBoosterSpeed, ImgFillBoosterSpeed, boosters->GetSpeedProcess());
    Indicate(ObjBoosterSpeedX2, ImgFillBoosterSpeedX2, boosters->GetSpeedX2Process());
    Indicate(ObjBoosterGhost, ImgFillBoosterGhost, boosters->GetGhostProcess());
}

}  // namespace vorla
