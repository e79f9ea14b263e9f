// The content is found wherever the program was installed or built, in a fixed order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/platform/content_paths.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

TEST(ContentPaths, FirstOfEnvironmentInstalledPlaceAndBuildLink) {
    const fs::path root = fs::temp_directory_path() / ("vorla-paths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path bin = root / "prefix/bin";
    const fs::path installed = root / "prefix/share/vorla";
    fs::create_directories(bin);
    // Nothing there yet: the installed place, so that the error names where content belongs.
    EXPECT_EQ(FindAssetsDir(nullptr, bin), installed);
    // A build's programs have the source tree's content linked beside them.
    fs::create_directories(bin / "assets");
    EXPECT_EQ(FindAssetsDir(nullptr, bin), bin / "assets");
    EXPECT_EQ(FindAssetsDir("", bin), bin / "assets");
    // An installed game's own content wins over anything beside the program.
    fs::create_directories(installed);
    std::ofstream(installed / "settings.json") << "{}";
    EXPECT_EQ(FindAssetsDir(nullptr, bin), installed);
    // And the environment over both.
    EXPECT_EQ(FindAssetsDir("/elsewhere", bin), fs::path("/elsewhere"));
    fs::remove_all(root);
}

TEST(ContentPaths, TheProgramKnowsWhereItIs) {
    const fs::path dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::exists(dir / "test_host_platform"));
}

}  // namespace
}  // namespace vorla
