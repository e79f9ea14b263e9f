// Screenshots land in the player's pictures folder, under names that never overwrite one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/screenshot.h"

// The picture is read back as any viewer would; the reader is not our code to warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace vorla {
namespace {

namespace fs = std::filesystem;

// Checks which folder is chosen for screenshots and what the saved files hold. The choice is
// tested with the variable, the file and the home all passed in, so the real desktop's settings
// play no part. Saving is tested by writing tiny pictures into a scratch folder, which lives as
// long as its Folder object, and decoding the PNG again.
struct Folder {
    fs::path dir = fs::temp_directory_path() /
                   ("vorla-shots-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

TEST(Screenshot, GoesToThePicturesFolderTheDesktopNames) {
    Folder f;
    const fs::path home = "/home/ann";
    const fs::path dirs = f.dir / "user-dirs.dirs";
    struct Case {
        const char* env;
        const char* file;  // user-dirs.dirs, or null for none
        fs::path want;
    };
    // An absolute path in the variable wins, then a well-formed line in the file, then Pictures
    // under the home; "Vorla" is added to each. An empty or relative variable counts as unset: ""
    // goes on to the file's /srv/photos, and "relative/pics" with no file ends at
    // /home/ann/Pictures.
    const Case cases[] = {
        {"/data/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/data/pics/Vorla"},
        {nullptr, "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder/Vorla"},
        {"", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos/Vorla"},
        {"relative/pics", nullptr, "/home/ann/Pictures/Vorla"},
        // Forms the file may not hold, and a pictures folder that is the home itself.
        {nullptr, "XDG_PICTURES_DIR=$HOME/Bilder\n", "/home/ann/Pictures/Vorla"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOMEBilder\"\n", "/home/ann/Pictures/Vorla"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann/Pictures/Vorla"},
        {nullptr, nullptr, "/home/ann/Pictures/Vorla"},
    };
    for (const Case& c : cases) {
        // Without this, a case with no file would read the one left by the case before it.
        fs::remove(dirs);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ScreenshotDir reads it.
        if (c.file != nullptr) std::ofstream(dirs) << c.file;
        EXPECT_EQ(ScreenshotDir(c.env, dirs, home), c.want) << (c.file ? c.file : "no file");
    }
}

TEST(Screenshot, SavesAnOpaquePictureTopRowFirstUnderAFreshName) {
    Folder f;
    const fs::path dir = f.dir / "Pictures/Vorla";
    // Two pixels wide, two high: red on top, blue below, alpha as blending left it.
    const std::vector<uint8_t> rgba = {255, 0, 0, 0, 255, 0, 0, 10, 0, 0, 255, 0, 0, 0, 255, 99};
    // Both saves share one time, which makes their names clash and forces the second to find
    // another.
    const std::time_t when = 1766610309;
    const SavedShot first = SaveScreenshot(dir, when, 2, 2, rgba);
    const SavedShot second = SaveScreenshot(dir, when, 2, 2, rgba);
    ASSERT_FALSE(first.error) << *first.error;
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(first.file.parent_path(), dir);
    EXPECT_EQ(first.file.filename().string().rfind("Vorla 20", 0), 0u) << first.file;
    EXPECT_EQ(first.file.extension(), ".png");
    EXPECT_NE(first.file, second.file);
    // The stem leaves out ".png", so the number goes before the extension.
    EXPECT_EQ(second.file.stem().string(), first.file.stem().string() + " (2)");

    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count, which
    // is not checked.
    unsigned char* read = stbi_load(first.file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(read, nullptr);
    // 2 x 2 pixels of 4 bytes make 16, copied out before the reader's buffer is freed.
    const std::vector<uint8_t> got(read, read + 16);
    stbi_image_free(read);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Colours and row order are unchanged, while the alphas 0, 10, 0 and 99 have all become 255.
    EXPECT_EQ(got, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255,
                                         255}));
}

TEST(Screenshot, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    Folder f;
    // A plain file in the parent's place makes creating the folder fail even for root, which a
    // permission change would not.
    std::ofstream(f.dir / "Pictures") << "a file where the folder should be";
    const SavedShot shot = SaveScreenshot(f.dir / "Pictures/Vorla", 0, 1, 1, {0, 0, 0, 0});
    ASSERT_TRUE(shot.error);
    EXPECT_NE(shot.error->find((f.dir / "Pictures/Vorla").string()), std::string::npos)
        << *shot.error;
    // The file in the way must survive the failed save.
    EXPECT_TRUE(fs::is_regular_file(f.dir / "Pictures"));
}

}  // namespace
}  // namespace vorla
