#pragma once
// A testing aid: jump straight to a typed level.
#include <optional>
#include <string_view>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/widget_button.h"
#include "core/widget_text_input.h"

namespace vorla {

class DebugPanel : public Component {
public:
    Ref<SceneObject> DebugForm;
    Ref<TextInput> input;
    Ref<Button> BtnShowDebugForm;
    Ref<Button> BtnPlayTest;
    Ref<Button> BtnCloseDebugForm;

    static void Describe(Fields<DebugPanel>& f) {
        f.Add("DebugForm", &DebugPanel::DebugForm);
        f.Add("input", &DebugPanel::input);
        f.Add("BtnShowDebugForm", &DebugPanel::BtnShowDebugForm);
        f.Add("BtnPlayTest", &DebugPanel::BtnPlayTest);
        f.Add("BtnCloseDebugForm", &DebugPanel::BtnCloseDebugForm);
    }

    void OnCreate() override;
    void ShowDebugForm();
    // The form covers the home panel, so it needs a way back without playing.
    void HideDebugForm();
    void PlayTest();

    // The level a typed text asks for: a whole decimal number of 1 or more, or nothing.
    static std::optional<int> ParseLevel(std::string_view text);
};

}  // namespace vorla
