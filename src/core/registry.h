#pragma once
// Component types by name, for content files. The game registers its components at start-up;
// the host looks them up when it builds scenes and templates.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/fields.h"

namespace vorla {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type = typeid(void);
        std::function<std::unique_ptr<Component>()> create;
        std::vector<FieldInfo> fields;
        const FieldInfo* Field(std::string_view field) const {
            for (const auto& f : fields) {
                if (f.name == field) return &f;
            }
            return nullptr;
        }
    };

    // A component type that has `static void Describe(Fields<C>&)` gets its fields bound.
    template <class C>
    void Register(std::string name) {
        Entry e;
        e.name = name;
        e.type = typeid(C);
        e.create = [] { return std::make_unique<C>(); };
        if constexpr (requires(Fields<C> & f) { C::Describe(f); }) {
            Fields<C> f;
            C::Describe(f);
            e.fields = std::move(f.List());
        }
        by_type_[e.type] = name;
        by_name_[name] = std::move(e);
    }

    const Entry* Find(std::string_view name) const {
        auto it = by_name_.find(std::string(name));
        return it == by_name_.end() ? nullptr : &it->second;
    }
    // The registered name of a type, or an empty string.
    std::string NameOf(std::type_index type) const {
        auto it = by_type_.find(type);
        return it == by_type_.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, Entry, std::less<>> by_name_;
    std::map<std::type_index, std::string> by_type_;
};

}  // namespace vorla
