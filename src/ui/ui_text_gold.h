#pragma once
// A label that always shows the gold balance.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_label.h"

namespace vorla {

class UITextGold : public Component {
public:
    Ref<Label> TxtGold;

    static void Describe(Fields<UITextGold>& f) { f.Add("TxtGold", &UITextGold::TxtGold); }
    void Tick() override;
};

}  // namespace vorla
