#pragma once
// `vorla shot`: plays a level headless to a moment and renders that frame offscreen to a PNG,
// with no display needed. Docs and tests take their pictures of the game with it.
#include <filesystem>
#include <string>

#include "core/match_player.h"
#include "host/platform/app.h"

namespace CLI {
class App;
}

namespace vorla {

class ShotCommand {
public:
    ShotCommand(CLI::App& app, RunConfig* config);
    bool Chosen() const;
    // Returns the exit status: 0 written, 1 could not play or write, 2 bad flags.
    int Run(const RegisterComponents& registerGame, const MakeMatchPlayer& makeMatchPlayer) const;

private:
    CLI::App* shot_;
    RunConfig* config_;
    int level_ = 1;
    std::string mode_ = "default";
    double at_ = 8;
    std::string size_ = "540x960";
    std::string out_;
};

}  // namespace vorla
