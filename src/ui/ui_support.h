#pragma once
// Small shared moves of the screens: a reference shown or hidden when it is set, a handler
// attached to a button when there is one, and the click every button makes.
#include <functional>
#include <utility>

#include "core/ref.h"
#include "core/scene_object.h"
#include "core/widget_button.h"
#include "flow/match_outlets.h"

namespace vorla::ui {

inline void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.get()) obj->SetActive(shown);
}
template <class C>
void ShowOf(const Ref<C>& c, bool shown) {
    if (C* comp = c.get()) comp->Object().SetActive(shown);
}
inline void Bind(const Ref<Button>& button, std::function<void()> handler) {
    if (Button* b = button.get()) b->AddListener(std::move(handler));
}
// The screens' sounds go through the match's door, so whatever answers the match's sounds
// answers theirs.
inline MatchOutlets& Sounds() {
    static MatchOutlets defaults;
    return MatchOutlets::instance != nullptr ? *MatchOutlets::instance : defaults;
}
inline void PlaySoundTouch() {
    Sounds().PlaySoundTouch();
}

}  // namespace vorla::ui
