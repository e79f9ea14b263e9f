#pragma once
// The content folders of animators and skeletons are read the same way: every `.json` file
// directly inside, in name order, so loads and their first error do not depend on the disk.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vorla {

inline std::vector<std::filesystem::path> SortedJsonFiles(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    if (fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vorla
