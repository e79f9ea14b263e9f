#pragma once
// A reference to an object template (a content file under assets/templates). Instantiate it
// through the engine.
#include <string>

namespace vorla {

struct TemplateRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

}  // namespace vorla
