#pragma once
// A one-line text field. A tap or the focus starts editing; typed text arrives from the host,
// Enter or a tap elsewhere ends the edit and hands the text to onEndEdit. A numeric field
// takes only what can be part of a whole number, so a debug value is never letters.
#include <functional>
#include <string>
#include <string_view>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

enum class InputContent { Any = 0, Integer = 1 };

class TextInput : public Component {
public:
    std::string text;
    std::string placeholder;
    InputContent contentType = InputContent::Any;
    int characterLimit = 32;
    float fontSize = 30;
    Color color{0.16f, 0.12f, 0.26f, 1};
    bool interactable = true;

    bool editing = false;  // written by the host
    std::function<void(const std::string&)> onEndEdit;

    // Appends what fits the field's rules; returns whether anything was taken.
    bool Type(std::string_view typed) {
        bool took = false;
        for (char ch : typed) {
            if (static_cast<int>(text.size()) >= characterLimit) break;
            if (contentType == InputContent::Integer) {
                const bool digit = ch >= '0' && ch <= '9';
                const bool sign = ch == '-' && text.empty();
                if (!digit && !sign) continue;
            } else if (static_cast<unsigned char>(ch) < 0x20) {
                continue;
            }
            text.push_back(ch);
            took = true;
        }
        return took;
    }
    // Removes the last character, a whole UTF-8 sequence at a time.
    void Backspace() {
        while (!text.empty()) {
            const unsigned char last = static_cast<unsigned char>(text.back());
            text.pop_back();
            if ((last & 0xC0) != 0x80) break;
        }
    }

    static void Describe(Fields<TextInput>& f) {
        f.Add("text", &TextInput::text);
        f.Add("placeholder", &TextInput::placeholder);
        f.Add("contentType", &TextInput::contentType);
        f.Add("characterLimit", &TextInput::characterLimit);
        f.Add("fontSize", &TextInput::fontSize);
        f.Add("color", &TextInput::color);
        f.Add("interactable", &TextInput::interactable);
    }
};

}  // namespace vorla
