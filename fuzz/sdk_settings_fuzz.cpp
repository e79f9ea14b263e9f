// The sdk settings: any text is settings or one error line.
#include "fuzz_support.h"
#include "host/sdk/sdk_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorla::SdkSettings settings;
    (void)vorla::ParseSdkSettings("sdk.json", vorla::fuzz::Text(data, size), "/assets", settings);
    return 0;
}
