/*
 * Plays one level offscreen for a set number of frames and saves the last picture as a PNG. Run
 * checks the size, makes the GL context, and prepares a throwaway data folder with the progress
 * the level needs. It then copies the shared config, overrides what the shot must control and
 * hangs its own callbacks on it for RunGame to call. Those callbacks hold references to Run's
 * locals, so they are valid only until Run returns.
 */
#include "host/cli/shot_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

#include "host/prefs/pref_store.h"
#include "host/render/gl_backend.h"
#include "host/render/offscreen.h"
#include "host/scene/runtime.h"
#include "host/widgets/runtime_widgets.h"
#include "core/scene_object.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

// The option check admits only seek, hide and default, so the last return stands for `default`.
MatchPlan::Side SideOf(const std::string& mode) {
    if (mode == "seek") return MatchPlan::Side::Seek;
    if (mode == "hide") return MatchPlan::Side::Hide;
    return MatchPlan::Side::Default;
}

}  // namespace

ShotCommand::ShotCommand(CLI::App& app, RunConfig* config) : config_(config) {
    shot_ = app.add_subcommand("shot",
                               "Play a level headless to a moment and write that frame, "
                               "rendered offscreen, to a PNG");
    shot_->add_option("--level", level_, "The level to play (its map, 1 to 30)")
        ->check(CLI::Range(1, 9999))
        ->required();
    shot_->add_option("--mode", mode_, "The side: seek, hide or default (the level's own)")
        ->check(CLI::IsMember({"seek", "hide", "default"}))
        ->capture_default_str();
    shot_->add_option("--at", at_, "Game time of the frame, in seconds")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    shot_->add_option("--size", size_, "Width and height in pixels, WxH")->capture_default_str();
    shot_->add_option("--out", out_, "The PNG file to write")->required();
    // The script path goes straight into the shared config, and Run picks it up when it copies
    // that.
    shot_->add_option("--script", config->scriptFile, "Timed inputs to play (JSON lines)")
        ->check(CLI::ExistingFile);
}

bool ShotCommand::Chosen() const {
    return shot_->parsed();
}

int ShotCommand::Run(const RegisterComponents& registerGame,
                     const MakeMatchPlayer& makeMatchPlayer) const {
    int w = 0;
    int h = 0;
    std::smatch m;
    // The whole text must match, and five digits at most keep stoi within int. Text such as "540"
    // or "100000x960" does not match, leaves both sizes at 0 and is turned down by the range check
    // below.
    static const std::regex size(R"(([0-9]{1,5})x([0-9]{1,5}))");
    if (std::regex_match(size_, m, size)) {
        w = std::stoi(m[1].str());
        h = std::stoi(m[2].str());
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "vorla shot: --size: expected WxH from 16x16 to 8192x8192, got %s\n",
                     size_.c_str());
        return 2;
    }
    std::string error;
    // Made before the render target and declared earlier, so it also outlives it: locals are
    // destroyed in reverse order.
    auto context = render::OffscreenContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "vorla shot: %s\n", error.c_str());
        return 1;
    }
    MatchPlan plan;
    plan.map = level_;
    plan.side = SideOf(mode_);
    plan.tapToStart = true;
    // The side is picked as if its video had been watched, and the popup goes as it then
    // would.
    Runtime* running = nullptr;
    plan.picked = [&running] {
        // `running` is set by the drive callback below, which is installed only when there is no
        // script.
        if (running == nullptr) return;
        std::vector<SceneObject*> roots;
        CollectSceneRoots(running->Scenes(), roots);
        if (SceneObject* popup = FindByPath(roots, "Canvas/PopupSelectMode")) popup->SetActive(false);
    };
    std::unique_ptr<MatchPlayer> player = makeMatchPlayer(plan);
    // A fresh data directory at the asked level, so the shot depends on nothing stored.
    const fs::path dir = fs::temp_directory_path() / ("vorla-shot-" + std::to_string(::getpid()));
    std::error_code ec;
    // The process id keeps shots running side by side apart, but ids are reused, so leftovers of
    // an earlier run are cleared. Only the error of create_directories is tested, as it overwrites
    // this one.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "vorla shot: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    {
        // The block destroys this store before RunGame is given the same folder.
        auto opened = PrefStore::Open(PrefStoreFile(dir), PrefStore::Mode::Write, 0);
        if (!opened.store) {
            std::fprintf(stderr, "vorla shot: %s\n", opened.error.c_str());
            return 1;
        }
        player->PrepareProgress(*opened.store);
        if (auto e = opened.store->Commit()) {
            std::fprintf(stderr, "vorla shot: %s\n", e->c_str());
            return 1;
        }
    }

    // A copy, so the overrides below do not reach the caller's config.
    RunConfig config = *config_;
    config.headless = true;
    config.dataDir = dir;
    config.screenWidth = w;
    config.screenHeight = h;
    // Rounded to the nearest frame, since the division may land just under a whole number. With a
    // dt of 0.02, 8 seconds make 400 frames; a time of 0 still gives one frame, so there is a
    // picture to save.
    config.frames = std::max<int64_t>(1, static_cast<int64_t>(std::llround(at_ / config.dt)));
    // Leaves the frame count as the limit, whatever duration the shared config carried.
    config.seconds.reset();
    // A fixed day, unless one was asked for, keeps the picture from changing with the calendar.
    if (!config.date) {
        config.date = Date{};
        Date::Parse("2026-01-01", &*config.date);
    }
    auto target = std::make_shared<render::RenderTarget>(w, h);
    config.renderer = [&]() -> std::unique_ptr<render::RenderBackend> {
        // Pictures are looked at closely: smooth edges even on a software rasteriser.
        auto backend = render::GlBackend::Create(&error, 4);
        if (backend) backend->SetTarget(target->Framebuffer(), w, h);
        return backend;
    };
    // Without a script the match player starts the match and plays the player's side, so
    // the picture has life in it; a script does all of that itself.
    if (config.scriptFile.empty()) {
        config.drive = [&](Runtime& rt, InputEvents& input) {
            running = &rt;
            // Stepping in the input phase puts the match player's input where a person's would
            // arrive.
            rt.hooks.Add(FramePhase::Input, [&player, &input] { player->Step(input); });
        };
    }
    // Stays false if finish is not called or WritePng fails, so neither can pass for success.
    bool written = false;
    config.finish = [&](Runtime&) { written = render::WritePng(out_, w, h, target->ReadPixels()); };
    int status = RunGame(config, registerGame);
    // Removed before the status is looked at, so a failed game does not leave the folder behind.
    fs::remove_all(dir, ec);
    if (status != 0) return status;
    if (!written) {
        std::fprintf(stderr, "vorla shot: %s: cannot be written\n", out_.c_str());
        return 1;
    }
    return 0;
}

}  // namespace vorla
