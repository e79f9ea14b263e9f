/*
 * Pairs an indicator object with a fill image for each of three boosters, which OnFirstFrame hides
 * and Tick then keeps up to date.
 */
#pragma once
// The in-match indicators of the running boosters, each a ring that empties with its time.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/widget_image.h"

namespace vorla {

class UIBooster : public Component {
public:
    // These three switch whole indicators on and off; the images below only carry the fill, and an
    // unset image is skipped.
    Ref<SceneObject> ObjBoosterGhost;
    Ref<SceneObject> ObjBoosterSpeed;
    Ref<SceneObject> ObjBoosterSpeedX2;
    Ref<Image> ImgFillBoosterGhost;
    Ref<Image> ImgFillBoosterSpeed;
    Ref<Image> ImgFillBoosterSpeedX2;

    // A member added or renamed above needs its entry here changed too.
    static void Describe(Fields<UIBooster>& f) {
        f.Add("ObjBoosterGhost", &UIBooster::ObjBoosterGhost);
        f.Add("ObjBoosterSpeed", &UIBooster::ObjBoosterSpeed);
        f.Add("ObjBoosterSpeedX2", &UIBooster::ObjBoosterSpeedX2);
        f.Add("ImgFillBoosterGhost", &UIBooster::ImgFillBoosterGhost);
        f.Add("ImgFillBoosterSpeed", &UIBooster::ImgFillBoosterSpeed);
        f.Add("ImgFillBoosterSpeedX2", &UIBooster::ImgFillBoosterSpeedX2);
    }

    void OnFirstFrame() override;
    void Tick() override;
};

}  // namespace vorla
