/*
 * Credits a won prize to the player's progress and fills a prize panel's picture and amount,
 * treating whatever is not gold as a hat.
 */
#include "ui/loot_reward.h"

#include <algorithm>

#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "progress/game_data.h"

namespace vorla {

void PayLoot(const LootItem& item) {
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    if (item.IsGold()) {
        data->AddGold(item.value);
    } else {
        data->UnlockSkinHat(item.subID);
    }
}

void ShowLoot(const LootItem& item, Image* picture, Label* amount, const std::string& goldSprite,
              const std::vector<std::string>& skinSprites) {
    if (picture != nullptr) {
        // Hat ids start at 1 and the list at 0, so subID 3 takes skinSprites[2]. The clamp keeps
        // an id of 0 from wrapping to a huge size_t; an id past the list gets an empty sprite
        // name.
        const size_t skin = static_cast<size_t>(std::max(item.subID - 1, 0));
        picture->sprite = item.IsGold()              ? goldSprite
                          : skin < skinSprites.size() ? skinSprites[skin]
                                                      : std::string();
        SetIconSide(picture, item.IsGold() ? 150.0f : 200.0f);
    }
    if (amount != nullptr) amount->text = std::to_string(item.value);
}

void SetIconSide(Image* image, float side) {
    if (image == nullptr) return;
    if (auto* rect = image->Object().GetComponent<WidgetRect>()) rect->size = {side, side};
}

}  // namespace vorla
