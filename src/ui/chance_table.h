#pragma once
// The lucky wheel's prizes and their weighted draw.
#include <optional>
#include <string>
#include <vector>

namespace vorla {

class Random;

struct LootItem {
    int id = 0;     // the wheel slot
    int subID = 0;  // a hat skin's id, 0 for gold
    std::string type;
    int value = 0;
    int chance = 0;
    bool IsGold() const { return type == "GOLD"; }
    // One line of JSON, fields in the order the logs have always had them.
    std::string ToJson() const;
};

class ChanceTable {
public:
    std::vector<LootItem> m_DropItem;

    void AddDropItem(LootItem item) { m_DropItem.push_back(std::move(item)); }
    // One entry by weight; none when every weight is 0. Always one integer draw.
    std::optional<LootItem> RandomItem(Random& rng) const;
    // The entry a draw r in [0, total) lands on.
    std::optional<LootItem> ItemAt(int r) const;
    int Total() const;
};

}  // namespace vorla
