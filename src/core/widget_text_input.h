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

    // Appends what fits the field's rules; returns whether anything was taken. The limit
    // counts characters, and a character is taken whole or not at all.
    bool Type(std::string_view typed) {
        bool took = false;
        int count = 0;
        for (char ch : text)
            count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        size_t i = 0;
        while (i < typed.size()) {
            const unsigned char lead = static_cast<unsigned char>(typed[i]);
            size_t len = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 1;
            if (i + len > typed.size()) break;  // a sequence cut short is no character
            const std::string_view one = typed.substr(i, len);
            i += len;
            if (len == 1 && (lead < 0x20 || lead >= 0x80)) continue;  // controls, stray bytes
            if (contentType == InputContent::Integer) {
                const bool digit = lead >= '0' && lead <= '9';
                const bool sign = lead == '-' && text.empty();
                if (!digit && !sign) continue;
            }
            if (count >= characterLimit) break;
            text.append(one);
            ++count;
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
