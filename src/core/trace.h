#pragma once
// The run's trace: one JSON object per line, each with the game time `t`, the `frame` and
// the `kind` of event. The format is documented in docs/trace.md and kept backward
// compatible; tests outside the code base read it. Fields are handed over as plain values;
// the host's writer turns them into JSON, so nothing here needs a JSON library.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorla {

// One field's value: a boolean, a whole number, a number, a text, a position (written as
// [x, y, z] rounded to three decimals), a box (its centre and half sizes, as positions), or
// a value already written as JSON text (a nested object from a service, say).
class TraceValue {
public:
    struct JsonText {
        std::string text;
    };
    struct Position {
        float x = 0;
        float y = 0;
        float z = 0;
    };
    struct Box {
        Position center;
        Position extents;
    };
    using Value =
        std::variant<bool, int64_t, uint64_t, double, std::string, Position, Box, JsonText>;

    TraceValue(bool v) : value_(v) {}
    TraceValue(int v) : value_(static_cast<int64_t>(v)) {}
    TraceValue(long v) : value_(static_cast<int64_t>(v)) {}
    TraceValue(long long v) : value_(static_cast<int64_t>(v)) {}
    TraceValue(unsigned v) : value_(static_cast<uint64_t>(v)) {}
    TraceValue(unsigned long v) : value_(static_cast<uint64_t>(v)) {}
    TraceValue(unsigned long long v) : value_(static_cast<uint64_t>(v)) {}
    TraceValue(float v) : value_(static_cast<double>(v)) {}
    TraceValue(double v) : value_(v) {}
    TraceValue(const char* v) : value_(std::string(v)) {}
    TraceValue(std::string v) : value_(std::move(v)) {}
    TraceValue(std::string_view v) : value_(std::string(v)) {}
    TraceValue(Position v) : value_(v) {}
    TraceValue(Box v) : value_(v) {}
    TraceValue(JsonText v) : value_(std::move(v)) {}

    const Value& Get() const { return value_; }

private:
    Value value_;
};

// The fields of one line, each key once; the writer puts them in key order.
class TraceFields {
    using ItemList = std::vector<std::pair<std::string, TraceValue>>;

public:
    TraceFields() : items_(TakeItems()) {}
    TraceFields(std::initializer_list<std::pair<std::string_view, TraceValue>> fields)
        : items_(TakeItems()) {
        for (const auto& [key, value] : fields)
            Set(key, value);
    }
    TraceFields(const TraceFields& other) : items_(TakeItems()) { items_ = other.items_; }
    TraceFields(TraceFields&& other) noexcept = default;
    TraceFields& operator=(const TraceFields& other) = default;
    TraceFields& operator=(TraceFields&& other) noexcept = default;
    ~TraceFields() { GiveItems(std::move(items_)); }

    TraceFields& Set(std::string_view key, TraceValue value) {
        for (auto& item : items_) {
            if (item.first == key) {
                item.second = std::move(value);
                return *this;
            }
        }
        items_.emplace_back(std::string(key), std::move(value));
        return *this;
    }
    const ItemList& Items() const { return items_; }

private:
    // The lists of lines already written, kept for the next ones: a line a match writes often
    // (a catch, say) then allocates nothing for its fields.
    struct Spare {
        std::vector<TraceFields::ItemList> lists;
        bool alive = true;
        ~Spare() { alive = false; }
    };
    static constexpr size_t kSpareLists = 8;
    static constexpr size_t kFieldRoom = 12;
    static Spare* Spares() {
        thread_local Spare spare;
        return spare.alive ? &spare : nullptr;
    }
    static TraceFields::ItemList TakeItems() {
        Spare* spare = Spares();
        if (spare == nullptr || spare->lists.empty()) {
            TraceFields::ItemList items;
            items.reserve(kFieldRoom);
            return items;
        }
        TraceFields::ItemList items = std::move(spare->lists.back());
        spare->lists.pop_back();
        return items;
    }
    static void GiveItems(TraceFields::ItemList items) {
        Spare* spare = Spares();
        if (spare == nullptr || items.capacity() == 0 || spare->lists.size() >= kSpareLists) return;
        if (spare->lists.capacity() == 0) spare->lists.reserve(kSpareLists);
        items.clear();
        spare->lists.push_back(std::move(items));
    }

    ItemList items_;
};

class Trace {
public:
    virtual ~Trace() = default;
    virtual void Emit(std::string_view kind, const TraceFields& fields = {}) = 0;
    // Whether a line of this kind goes anywhere; callers whose fields cost something to
    // build ask first.
    virtual bool Wants(std::string_view kind) const {
        (void)kind;
        return true;
    }
};

}  // namespace vorla
