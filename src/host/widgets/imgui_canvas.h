#pragma once
// Our own ImGui context, used only for its draw lists and its font atlas: the screens are
// drawn as shapes and text into one list per frame, never as ImGui windows. Building the
// atlas and the lists needs no GL, so layout and drawing cost can be measured headless.
#include <optional>
#include <string>
#include <string_view>

struct ImGuiContext;
struct ImDrawList;
struct ImDrawData;
struct ImFont;

namespace vorla {

// The faces of the game's font by the names labels use: "" and "ExtraBold" for the chunky
// default, "Medium" for running text. An unknown name gets the default.
struct FontFaces {
    ImFont* extraBold = nullptr;
    ImFont* medium = nullptr;
    ImFont* Get(std::string_view name) const {
        return name == "Medium" && medium != nullptr ? medium : extraBold;
    }
};

class ImGuiCanvas {
public:
    ImGuiCanvas();
    ~ImGuiCanvas();
    ImGuiCanvas(const ImGuiCanvas&) = delete;
    ImGuiCanvas& operator=(const ImGuiCanvas&) = delete;

    // Loads the game's faces from `dir` through FreeType. An error line names the file that
    // cannot be read; ImGui's own face stands in for it so the screens stay readable.
    // `boldPixels` is the size the chunky face is rasterised at; other sizes are scaled
    // from it, so big numbers on a big screen want a bigger atlas to stay crisp.
    std::optional<std::string> LoadFonts(const std::string& dir, float boldPixels = 64);
    const FontFaces& Faces() const { return faces_; }
    float BoldPixels() const { return boldPixels_; }
    const std::string& FontDir() const { return dir_; }

    void BeginFrame(float width, float height);
    ImDrawList& List();
    ImDrawData* EndFrame();
    ImGuiContext* Context() const { return context_; }

private:
    ImGuiContext* context_ = nullptr;
    FontFaces faces_;
    float boldPixels_ = 0;
    std::string dir_;
    bool inFrame_ = false;
};

// Where the game's faces are: fonts/ beside the program (a build), else
// ../share/vorla/fonts from it (an installed game).
std::string DefaultFontDir();

}  // namespace vorla
