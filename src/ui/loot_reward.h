#pragma once
// A prize once it is won, the same on the wheel and in a box: paid into the progress, then
// shown on the prize panel at the size its kind is drawn.
#include <string>
#include <vector>

#include "ui/chance_table.h"

namespace vorla {

class Image;
class Label;

void PayLoot(const LootItem& item);
// `skinSprites` holds the hats' pictures by skin id from 1.
void ShowLoot(const LootItem& item, Image* picture, Label* amount, const std::string& goldSprite,
              const std::vector<std::string>& skinSprites);
// An icon drawn as a square of that side.
void SetIconSide(Image* image, float side);

}  // namespace vorla
