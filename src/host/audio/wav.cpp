/*
 * Builds a whole WAV file in memory, a 44-byte header and then the samples, and writes it in one
 * go.
 */
#include "host/audio/wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vorla {

namespace {

// Appends the low `bytes` bytes of v, lowest first, as WAV wants on any host: 16 in 2 bytes is 10
// 00 in hex.
void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

std::optional<std::string> WriteWav(const std::filesystem::path& file,
                                    const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The size counts what follows this field: the 44 header bytes less the first 8, plus the
    // samples.
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, static_cast<uint32_t>(sampleRate), 4);
    Put(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (float x : samples) {
        long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        Put(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff, 2);
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return std::strerror(errno);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the check that
    // follows.
    f.close();
    if (!f) return "write failed";
    return std::nullopt;
}

}  // namespace vorla
