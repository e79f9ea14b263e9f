#pragma once
// The rating prompt of every fifth level while rating is switched on remotely.
#include <functional>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"

namespace vorla {

class PopupRate : public Component {
public:
    std::function<void()> CloseCallback;
    Ref<Button> BtnRate;
    Ref<Button> BtnClose;

    static void Describe(Fields<PopupRate>& f) {
        f.Add("BtnRate", &PopupRate::BtnRate);
        f.Add("BtnClose", &PopupRate::BtnClose);
    }

    void OnCreate() override;
    void SetCloseCallback(std::function<void()> callback) { CloseCallback = std::move(callback); }
    void OnRate();
    void OnClose();
};

}  // namespace vorla
