#pragma once
// A field the game may set directly whose new values others must hear of: a collider's shape,
// trigger flag, enabled flag, an object's layer. It reads and assigns like the plain value,
// and every assignment that changes it moves one counter, so that a cache built from such
// fields (the collision world's) need not compare them all before it answers.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vorla {

// Goes up whenever any tracked field takes a new value, in any scene.
class FieldEpoch {
public:
    static uint64_t Now() { return epoch_.load(std::memory_order_relaxed); }
    static void Bump() { epoch_.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> epoch_{0};
};

template <class T>
class Tracked {
    static_assert(std::is_trivially_copyable_v<T>, "tracked fields are compared as bytes");

public:
    using Value = T;

    Tracked() = default;
    Tracked(const T& v) : value_(v) {}  // NOLINT: reads like the plain field
    Tracked(const Tracked&) = default;
    Tracked& operator=(const Tracked& other) { return *this = other.value_; }
    Tracked& operator=(const T& v) {
        // Compared as bytes, so that a NaN set again is no change and -0 after 0 is one.
        if (std::memcmp(&value_, &v, sizeof(T)) != 0) {
            value_ = v;
            FieldEpoch::Bump();
        }
        return *this;
    }
    template <class U>
    Tracked& operator+=(const U& u) {
        return *this = static_cast<T>(value_ + u);
    }
    template <class U>
    Tracked& operator-=(const U& u) {
        return *this = static_cast<T>(value_ - u);
    }
    template <class U>
    Tracked& operator*=(const U& u) {
        return *this = static_cast<T>(value_ * u);
    }

    operator const T&() const { return value_; }  // NOLINT: reads like the plain field
    const T& Get() const { return value_; }
    // Members of the value, read only: `collider.center->x`.
    const T* operator->() const { return &value_; }

private:
    T value_{};
};

template <class T>
struct IsTracked : std::false_type {
    using Value = T;
};
template <class T>
struct IsTracked<Tracked<T>> : std::true_type {
    using Value = T;
};

}  // namespace vorla
