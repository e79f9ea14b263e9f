#pragma once
// 16-bit mono PCM WAV files, the form every audio tool reads.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorla {

// The reason when the file cannot be written.
std::optional<std::string> WriteWav(const std::filesystem::path& file,
                                    const std::vector<float>& samples, int sampleRate);

}  // namespace vorla
