#pragma once
// A tappable widget. Handlers are attached in code (content names none); the host sets the
// pressed and hovered looks and calls Click when a press is released over the button.
#include <functional>
#include <utility>
#include <vector>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class Button : public Component {
public:
    bool interactable = true;
    // Escape and the pad's B press this button when it is the topmost one on screen.
    bool back = false;

    // Looks, written by the host while a pointer or the focus is on the button.
    bool pressed = false;
    bool hovered = false;
    bool focused = false;

    void AddListener(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void RemoveAllListeners() { handlers_.clear(); }
    // A handler may clear or add listeners (a popup rebinding itself), so run a copy.
    void Click() {
        if (!interactable || handlers_.empty()) return;
        if (handlers_.size() == 1) {
            auto only = handlers_.front();
            if (only) only();
            return;
        }
        auto copy = handlers_;
        for (auto& h : copy) {
            if (h) h();
        }
    }

    static void Describe(Fields<Button>& f) {
        f.Add("interactable", &Button::interactable);
        f.Add("back", &Button::back);
    }

private:
    std::vector<std::function<void()>> handlers_;
};

}  // namespace vorla
