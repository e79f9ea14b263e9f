/*
 * Opens a form for typing a level number, checks the text, stores the level in the progress and
 * loads the main scene to play it.
 */
#include "ui/debug_panel.h"

#include <charconv>
#include <string>

#include "core/engine.h"
#include "progress/game_data.h"
#include "ui/ui_support.h"

namespace vorla {

void DebugPanel::OnCreate() {
    ui::Bind(BtnShowDebugForm, [this] { ShowDebugForm(); });
    ui::Bind(BtnPlayTest, [this] { PlayTest(); });
}

void DebugPanel::ShowDebugForm() {
    ui::Show(DebugForm, true);
}

std::optional<int> DebugPanel::ParseLevel(std::string_view text) {
    int level = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, level);
    // from_chars stops at the first character that does not fit a number, so "12a" leaves `at`
    // short of `end` and is refused; a leading space, a plus sign and a number too large for int
    // are refused too.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    // Levels count from 1; a stored 0 or below would send the game to a map that is not.
    if (level < 1) return std::nullopt;
    return level;
}

void DebugPanel::PlayTest() {
    TextInput* field = input.get();
    if (field == nullptr || GameData::instance == nullptr) return;
    const std::optional<int> level = ParseLevel(field->text);
    if (!level) {
        Log("DebugPanel: \"" + field->text + "\" is not a level (a whole number from 1)");
        return;
    }
    GameData::instance->SetLevel(*level);
    Engine::Get().LoadScene("MainScene", LoadMode::Replace);
}

}  // namespace vorla
