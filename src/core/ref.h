#pragma once
// Weak references between scene objects and components. A reference reads as empty from
// the moment its target is destroyed, even though the memory lives on until the frame ends.
#include <memory>

namespace vorla {

// Shared between an object and every reference to it; the object clears it on destruction.
struct Liveness {
    bool alive = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target != nullptr) {
            life_ = target->Life();
            ptr_ = target;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Two references are equal when they name the same live target (or are both empty).
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::shared_ptr<const Liveness> life_;
    T* ptr_ = nullptr;
};

}  // namespace vorla
