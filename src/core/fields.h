#pragma once
// Field descriptions for content binding. A component lists the fields its scenes may set,
// by their exact names; the host fills them from the content files. Only the kinds below
// can be bound, so a content file can name nothing the code does not expect.
//
//     static void Describe(Fields<Loading>& f) {
//         f.Add("TimeLoad", &Loading::TimeLoad);
//         f.Add("TransLoad", &Loading::TransLoad);
//     }
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "core/component.h"
#include "core/math.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/template_ref.h"
#include "core/tracked.h"

namespace vorla {

enum class FieldKind {
    Float,
    Int,
    Bool,
    String,
    Vec2,
    Vec3,
    Color,
    ObjectRef,
    ComponentRef,
    Template
};

const char* FieldKindName(FieldKind kind);

// One resolved value from a content file. Object references arrive already resolved.
using FieldScalar =
    std::variant<double, bool, std::string, Vec2, Vec3, Color, SceneObject*, TemplateRef>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Float;
    bool array = false;
    // For whole numbers: what the member's type holds, so that no value converts out of range.
    double minValue = -std::numeric_limits<double>::infinity();
    double maxValue = std::numeric_limits<double>::infinity();
    // For component references: does this object carry a component of the field's type?
    std::function<bool(const SceneObject&)> accepts;
    const std::type_info* componentType = nullptr;
    std::function<void(Component&, const std::vector<FieldScalar>&)> assign;
    // For single object and component references: the object the field names now, so a
    // script can address a button by the field that holds it.
    std::function<SceneObject*(const Component&)> object;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {
    using Item = T;
};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Item = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return FieldKind::Bool;
    } else if constexpr (std::is_floating_point_v<T>) {
        return FieldKind::Float;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return FieldKind::Int;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, Color>) {
        return FieldKind::Color;
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        return FieldKind::Template;
    } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
        return FieldKind::ObjectRef;
    } else {
        static_assert(IsRef<T>::value, "this field type cannot be bound from content");
        return FieldKind::ComponentRef;
    }
}

template <class T>
T Convert(const FieldScalar& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::get<bool>(v);
    } else if constexpr (std::is_floating_point_v<T> || std::is_integral_v<T>) {
        return static_cast<T>(std::get<double>(v));
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(std::get<double>(v)));
    } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
        return Ref<SceneObject>(std::get<SceneObject*>(v));
    } else if constexpr (IsRef<T>::value) {
        SceneObject* obj = std::get<SceneObject*>(v);
        return T(obj ? obj->template GetComponent<typename IsRef<T>::Target>() : nullptr);
    } else {
        return std::get<T>(v);
    }
}

}  // namespace detail

template <class C>
class Fields {
public:
    // The member may belong to a base class of C.
    template <class T, class Owner>
    requires std::is_base_of_v<Owner, C>
    void Add(std::string name, T Owner::*member) {
        FieldInfo info;
        info.name = std::move(name);
        // A tracked field binds as the value it holds.
        using Plain = typename IsTracked<T>::Value;
        using Item = typename detail::IsVector<Plain>::Item;
        info.array = detail::IsVector<Plain>::value;
        info.kind = detail::KindOf<Item>();
        if constexpr (detail::KindOf<Item>() == FieldKind::Int) {
            using Number =
                typename std::conditional_t<std::is_enum_v<Item>, std::underlying_type<Item>,
                                            std::type_identity<Item>>::type;
            info.minValue = static_cast<double>(std::numeric_limits<Number>::lowest());
            info.maxValue = static_cast<double>(std::numeric_limits<Number>::max());
        }
        if constexpr (detail::IsRef<Item>::value && !std::is_same_v<Item, Ref<SceneObject>>) {
            using Target = typename detail::IsRef<Item>::Target;
            info.accepts = [](const SceneObject& o) { return o.GetComponent<Target>() != nullptr; };
            info.componentType = &typeid(Target);
        }
        info.assign = [member](Component& c, const std::vector<FieldScalar>& values) {
            auto& self = static_cast<C&>(c);
            if constexpr (detail::IsVector<Plain>::value) {
                Plain out;
                out.reserve(values.size());
                for (const auto& v : values)
                    out.push_back(detail::Convert<Item>(v));
                self.*member = std::move(out);
            } else {
                self.*member = detail::Convert<Plain>(values.front());
            }
        };
        if constexpr (!detail::IsVector<T>::value && detail::IsRef<T>::value) {
            info.object = [member](const Component& c) -> SceneObject* {
                auto* target = (static_cast<const C&>(c).*member).get();
                if (target == nullptr) return nullptr;
                if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
                    return target;
                } else {
                    return &target->Object();
                }
            };
        }
        list_.push_back(std::move(info));
    }
    std::vector<FieldInfo>& List() { return list_; }

private:
    std::vector<FieldInfo> list_;
};

}  // namespace vorla
