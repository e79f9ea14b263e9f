/*
 * Runs a private ImGui context one frame at a time: BeginFrame opens the frame, shapes and text go
 * into List(), and EndFrame closes it and hands back the draw data. The faces come from LoadFonts,
 * which BeginFrame calls itself when none were loaded. LoadFonts puts the caller's current context
 * back, but BeginFrame leaves this one current, because List and EndFrame act on whichever context
 * is current. Frames of two canvases must therefore not overlap.
 */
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

// Clearing the atlas frees the fonts of an earlier load, so ImFont pointers taken from Faces()
// before this call are dead after it. Call it between frames, since ImGui locks the atlas during
// one.
std::optional<std::string> ImGuiCanvas::LoadFonts(const std::string& dir, float boldPixels) {
    dir_ = dir;
    boldPixels_ = boldPixels;
    CurrentContext current(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    std::optional<std::string> error;
    auto load = [&](const char* file, float pixels) -> ImFont* {
        const std::string path = dir + "/" + file;
        ImFont* f = nullptr;
        if (std::ifstream(path).good()) {
            ImFontConfig cfg;
            cfg.OversampleH = cfg.OversampleV = 1;
            // Latin-1 covers every text the screens show, and a bullet for lists.
            static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2022, 0x2022, 0};
            // ImGui keeps only the pointer to the ranges until Build, hence the static array of
            // inclusive pairs ended by 0.
            f = io.Fonts->AddFontFromFileTTF(path.c_str(), pixels, &cfg, kRanges);
        }
        // Reached both for a missing file and for one ImGui rejects. Only the first failure is
        // reported, yet each face still ends up non-null.
        if (f == nullptr) {
            if (!error) error = path + ": cannot read the font; using the built-in face";
            ImFontConfig cfg;
            cfg.SizePixels = pixels;
            f = io.Fonts->AddFontDefault(&cfg);
        }
        return f;
    };
    faces_.extraBold = load("Dosis-ExtraBold.otf", boldPixels);
    // Running text stays small, so its face needs no more.
    faces_.medium = load("Dosis-Medium.otf", 64);
    io.Fonts->Build();
    return error;
}

void ImGuiCanvas::BeginFrame(float width, float height) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (faces_.extraBold == nullptr) LoadFonts(DefaultFontDir());
    io.DisplaySize = {width, height};
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    inFrame_ = true;
}

ImDrawList& ImGuiCanvas::List() {
    return *ImGui::GetBackgroundDrawList();
}

ImDrawData* ImGuiCanvas::EndFrame() {
    // Null without an open frame, so a second call in a row also gives null. The data belongs to
    // the context and lasts until its next frame.
    if (!inFrame_) return nullptr;
    inFrame_ = false;
    ImGui::Render();
    return ImGui::GetDrawData();
}

std::string DefaultFontDir() {
    namespace fs = std::filesystem;
    // A build keeps them beside its programs, an installed game with the rest of its content.
    fs::path base;
    if (char* found = SDL_GetBasePath()) {
        base = found;
        SDL_free(found);
    }
    const fs::path built = base / "fonts";
    const fs::path installed = (base / "../share/vorla/fonts").lexically_normal();
    std::error_code ec;
    // The error_code overload counts an unreadable path as absent instead of throwing. With
    // neither folder found, the build path is returned so that the load error names it.
    if (fs::exists(built / "Dosis-ExtraBold.otf", ec)) return built.string();
    if (fs::exists(installed / "Dosis-ExtraBold.otf", ec)) return installed.string();
    return built.string();
}

}  // namespace vorla
