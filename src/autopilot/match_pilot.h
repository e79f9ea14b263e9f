#pragma once
// The game's way of playing a whole match for the sim: it stores the planned level, taps
// the home panel until a match can start, picks the side where the level offers a choice,
// and then lets the autopilot play.
#include <memory>

#include "autopilot/autopilot.h"
#include "core/match_player.h"

namespace vorla {

class MatchPilot final : public MatchPlayer {
public:
    explicit MatchPilot(const MatchPlan& plan) : plan_(plan) {}

    void PrepareProgress(Prefs& prefs) const override;
    void Step(InputEvents& input) override;

private:
    enum class Stage { Tap, PickSide, Playing };
    bool Call(Stage stage) const;

    MatchPlan plan_;
    Stage stage_ = Stage::Tap;
    double nextTry_;
    std::unique_ptr<Autopilot> pilot_;
};

std::unique_ptr<MatchPlayer> MakeMatchPilot(const MatchPlan& plan);

}  // namespace vorla
