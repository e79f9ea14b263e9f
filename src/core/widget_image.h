#pragma once
// A picture on a widget rect: one of the game's drawn sprites (or a plain rounded panel when
// the sprite is empty), tinted by colour and optionally only partly filled, for timers and
// progress bars.
#include <string>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

enum class FillMethod {
    None = 0,
    Horizontal = 1,  // grows from the left edge
    Vertical = 2,    // grows from the bottom edge
    Radial = 3,      // sweeps clockwise from twelve o'clock
};

class Image : public Component {
public:
    // A sprite name from the game's icon set ("coin", "key", ...); empty draws a panel.
    std::string sprite;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    // Corner radius of a panel, in reference units.
    float rounding = 0;
    // Whether taps stop here: a popup's backdrop keeps taps off the screen below it.
    bool raycastTarget = true;

    void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }
    // What the drawing and any reader should use: fills past either end are clamped.
    float VisibleFill() const {
        if (fillMethod == FillMethod::None) return 1;
        return std::isnan(fillAmount) ? 0.0f : Clamp01(fillAmount);
    }

    static void Describe(Fields<Image>& f) {
        f.Add("sprite", &Image::sprite);
        f.Add("color", &Image::color);
        f.Add("fillMethod", &Image::fillMethod);
        f.Add("fillAmount", &Image::fillAmount);
        f.Add("rounding", &Image::rounding);
        f.Add("raycastTarget", &Image::raycastTarget);
    }
};

}  // namespace vorla
