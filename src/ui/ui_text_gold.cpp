/*
 * Each Tick writes the current gold balance into the label; without a label or GameData the old
 * text stays.
 */
#include "ui/ui_text_gold.h"

#include <string>

#include "progress/game_data.h"

namespace vorla {

void UITextGold::Tick() {
    Label* label = TxtGold.get();
    if (label == nullptr || GameData::instance == nullptr) return;
    label->text = std::to_string(GameData::instance->GetGold());
}

}  // namespace vorla
