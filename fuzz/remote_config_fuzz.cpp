// The remote configuration file: any bytes are values or one error line.
#include "fuzz_support.h"
#include "host/sdk/local_remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file =
        vorla::fuzz::WriteScratch("remote_config.json", vorla::fuzz::Text(data, size));
    (void)vorla::LocalRemoteConfig::ReadServer(file);
    return 0;
}
