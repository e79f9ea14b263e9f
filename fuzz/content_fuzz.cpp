// The content reader: any text as a scene and as a template, with every component type the
// game registers, is either refused with its error line or builds.
#include "app/game_components.h"
#include "core/scene_object.h"
#include "fuzz_support.h"
#include "host/scene/content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const vorla::ComponentRegistry registry = [] {
        vorla::ComponentRegistry r;
        vorla::RegisterGameComponents(r);
        return r;
    }();
    const std::string text = vorla::fuzz::Text(data, size);
    vorla::ContentLibrary library(registry);
    if (!library.AddScene("Fuzz", "fuzz.json", text)) {
        vorla::BuiltObjects built;
        (void)library.Build(*library.Scene("Fuzz"), built);
    }
    (void)library.AddTemplate("FuzzTemplate", "fuzz.json", text);
    return 0;
}
