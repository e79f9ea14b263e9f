// Where a level stops the follow camera at its bottom line, the camera stopped there must
// still see the lowest row a character can stand on; else a seeker down there is off screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace vorla {
namespace {

namespace fs = std::filesystem;

struct View {
    float height = 0, pitchDeg = 0, fovDeg = 0;
};

// The running offset's height, the camera's pitch and its vertical field of view.
View MainCameraView() {
    std::ifstream in(fs::path(VORLA_ASSETS_DIR) / "scenes/MainScene.json");
    const auto scene = nlohmann::json::parse(in);
    View v;
    for (const auto& o : scene["objects"]) {
        if (o["name"] != "Main Camera") continue;
        v.pitchDeg = o["rotation"][0];
        for (const auto& c : o["components"]) {
            if (c["type"] == "Camera") v.fovDeg = c["fields"]["FieldOfView"];
            if (c["type"] == "CameraFollow") v.height = c["fields"]["offsetRun"][1];
        }
    }
    return v;
}

TEST(CameraFraming, TheBottomLineKeepsTheLowestOpenRowInView) {
    const View view = MainCameraView();
    ASSERT_GT(view.height, 0);
    ASSERT_GT(view.fovDeg, 0);
    // How far ahead of the camera the lower edge of the picture meets the floor.
    const float toBottomEdge =
        view.height / std::tan((view.pitchDeg + view.fovDeg / 2) * 3.14159265f / 180);
    int clamped = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VORLA_ASSETS_DIR) / "maps")) {
        if (entry.path().extension() != ".map") continue;
        std::ifstream in(entry.path());
        bool clamp = false, grid = false;
        float bottomZ = 0, cell = 1;
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) {
            if (grid) {
                if (!line.empty()) rows.push_back(line);
                continue;
            }
            if (line == "---") grid = true;
            std::istringstream words(line);
            std::string key, eq, value;
            words >> key >> eq >> value;
            if (key == "IsClampBottom") clamp = value == "true";
            if (key == "BottomZ") bottomZ = std::stof(value);
            if (key == "cell") cell = std::stof(value);
        }
        if (!clamp) continue;
        ++clamped;
        // Rows run from the far edge (+z) down; the grid is centred on the origin.
        int lowest = -1;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            if (rows[r].find_first_not_of("# ") != std::string::npos) lowest = r;
        }
        ASSERT_GE(lowest, 0) << entry.path();
        const float rowZ =
            (static_cast<float>(rows.size()) / 2 - static_cast<float>(lowest) - 0.5f) * cell;
        EXPECT_GE(rowZ, bottomZ + toBottomEdge)
            << entry.path().filename() << ": BottomZ " << bottomZ << " hides the row at z " << rowZ;
    }
    EXPECT_GT(clamped, 0);
}

}  // namespace
}  // namespace vorla
