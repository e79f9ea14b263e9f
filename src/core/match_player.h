#pragma once
// Whole matches played without a person, for the tools that balance levels. The game knows
// how a match is set up and started, which side is played and how its autopilot steers; the
// host's sim verb only runs the frames, keeps the time and reads how each match went from
// the trace's `match` and `kill` lines.
#include <functional>
#include <memory>

namespace vorla {

class InputEvents;
class Prefs;

struct MatchPlan {
    enum class Side { Default, Seek, Hide };
    int map = 1;                // the stored level the match is played at
    Side side = Side::Default;  // the side picked where the level lets the player choose
    // What the seeking autopilot knows: only the hiders its cone has shown (a person's
    // view), or where every hider is, through walls (an upper bound for comparison).
    enum class Knowledge { Honest, Oracle };
    Knowledge knowledge = Knowledge::Honest;
    // Start from the home screen with a tap in its middle, as a player does, so a picture of
    // the match shows what the player would see; otherwise the home panel's operation is
    // called directly.
    bool tapToStart = false;
    // After the side was picked by calling the level directly: what the screens would have
    // done had the player paid for that side with a video (a picture closes the popup).
    std::function<void()> picked;
};

class MatchPlayer {
public:
    virtual ~MatchPlayer() = default;
    // Before the session starts: what the stored progress must hold for the planned match.
    virtual void PrepareProgress(Prefs& prefs) const = 0;
    // Once a frame in the Input phase: starts the match when it can, then plays it by
    // pushing the inputs a player would.
    virtual void Step(InputEvents& input) = 0;
};

using MakeMatchPlayer = std::function<std::unique_ptr<MatchPlayer>(const MatchPlan&)>;

}  // namespace vorla
