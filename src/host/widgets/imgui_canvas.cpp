#include "host/widgets/imgui_canvas.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <filesystem>
#include <fstream>

namespace vorla {

namespace {

// The context is global in ImGui; each canvas makes its own current around its calls.
struct CurrentContext {
    explicit CurrentContext(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(c);
    }
    ~CurrentContext() { ImGui::SetCurrentContext(previous); }
    ImGuiContext* previous;
};

}  // namespace

ImGuiCanvas::ImGuiCanvas() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    ImGui::SetCurrentContext(previous);
}

ImGuiCanvas::~ImGuiCanvas() {
    ImGui::DestroyContext(context_);
}

std::optional<std::string> ImGuiCanvas::LoadFont(const std::string& fontFile) {
    CurrentContext current(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    std::optional<std::string> error;
    font_ = nullptr;
    if (std::ifstream(fontFile).good()) {
        ImFontConfig cfg;
        cfg.OversampleH = cfg.OversampleV = 1;
        // Latin-1 covers every text the screens show, with room for names of other lands.
        static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2022, 0x2022, 0};
        font_ = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kAtlasPixels, &cfg, kRanges);
    }
    if (font_ == nullptr) {
        error = fontFile + ": cannot read the font; using the built-in face";
        ImFontConfig cfg;
        cfg.SizePixels = kAtlasPixels;
        font_ = io.Fonts->AddFontDefault(&cfg);
    }
    io.Fonts->Build();
    return error;
}

void ImGuiCanvas::BeginFrame(float width, float height) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (font_ == nullptr) LoadFont(DefaultFontFile());
    io.DisplaySize = {width, height};
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    inFrame_ = true;
}

ImDrawList& ImGuiCanvas::List() {
    return *ImGui::GetBackgroundDrawList();
}

ImDrawData* ImGuiCanvas::EndFrame() {
    if (!inFrame_) return nullptr;
    inFrame_ = false;
    ImGui::Render();
    return ImGui::GetDrawData();
}

std::string DefaultFontFile() {
    namespace fs = std::filesystem;
    if (char* base = SDL_GetBasePath()) {
        const fs::path p = fs::path(base) / "fonts" / "Dosis-ExtraBold.otf";
        SDL_free(base);
        if (fs::exists(p)) return p.string();
    }
    return std::string(VORLA_FONT_DIR) + "/Dosis-ExtraBold.otf";
}

}  // namespace vorla
