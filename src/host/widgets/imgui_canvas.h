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

class ImGuiCanvas {
public:
    ImGuiCanvas();
    ~ImGuiCanvas();
    ImGuiCanvas(const ImGuiCanvas&) = delete;
    ImGuiCanvas& operator=(const ImGuiCanvas&) = delete;

    // Loads the game's face from `fontFile` through FreeType. An error line names the file
    // when it cannot be read; ImGui's own face stands in so the screens stay readable.
    std::optional<std::string> LoadFont(const std::string& fontFile);
    ImFont* Font() const { return font_; }
    // The pixel size the atlas holds the face at; other sizes are scaled from it.
    static constexpr float kAtlasPixels = 64;

    void BeginFrame(float width, float height);
    ImDrawList& List();
    ImDrawData* EndFrame();
    ImGuiContext* Context() const { return context_; }

private:
    ImGuiContext* context_ = nullptr;
    ImFont* font_ = nullptr;
    bool inFrame_ = false;
};

// Where the game's face is: next to the program in fonts/, else in the build tree.
std::string DefaultFontFile();

}  // namespace vorla
