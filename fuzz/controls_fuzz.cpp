// The player's control settings file: any bytes give bindings, quietly or with one line,
// and a damaged file is moved aside rather than lost.
#include "fuzz_support.h"
#include "host/input/bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vorla::fuzz::WriteScratch("controls.json", vorla::fuzz::Text(data, size));
    std::string problem;
    const vorla::Bindings loaded = vorla::LoadControlsFile(file, &problem);
    // Whatever was read writes back and reads again the same.
    vorla::Bindings again;
    if (vorla::ParseControls(vorla::ControlsJson(loaded), again) || !(again == loaded))
        __builtin_trap();
    return 0;
}
