/*
 * Writes a prize as JSON and draws one prize at random, with a chance in proportion to its weight,
 * by walking the running sum of the weights.
 */
#include "ui/chance_table.h"

#include "core/random.h"

namespace vorla {

std::string LootItem::ToJson() const {
    std::string escaped;
    for (char c : type) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "{\"id\":" + std::to_string(id) + ",\"subID\":" + std::to_string(subID) +
           ",\"type\":\"" + escaped + "\",\"value\":" + std::to_string(value) +
           ",\"chance\":" + std::to_string(chance) + "}";
}

int ChanceTable::Total() const {
    int total = 0;
    for (const LootItem& item : m_DropItem)
        total += item.chance;
    return total;
}

std::optional<LootItem> ChanceTable::ItemAt(int r) const {
    int sum = 0;
    for (const LootItem& item : m_DropItem) {
        sum += item.chance;
        // With weights 95 and 5, r = 94 gives the first entry and r = 95 the second; for r from 0
        // up, an entry of weight 0 is never picked, as it leaves the sum unchanged.
        if (r < sum) return item;
    }
    return std::nullopt;
}

std::optional<LootItem> ChanceTable::RandomItem(Random& rng) const {
    const int total = Total();
    const int r = total > 0 ? rng.Range(0, total) : 0;
    return ItemAt(r);
}

}  // namespace vorla
