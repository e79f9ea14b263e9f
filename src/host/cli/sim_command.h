#pragma once
// `vorla sim`: plays whole matches headless with the autopilot on the player's side and
// reports, per map, wins, losses, mean catches and mean match time. It is how levels get
// balanced.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/match_player.h"
#include "host/platform/app.h"

namespace CLI {
class App;
}

namespace vorla {

struct SimMatch {
    int map = 0;
    bool won = false;
    bool lost = false;  // neither: the time cap ended it
    int catches = 0;
    double seconds = 0;  // from the start of the match to its end
    // Catches and kills, each as the seeker that made it saw the hider from its cone's apex.
    int sightings = 0;
    int partial = 0;                    // part of the hider behind a wall: seen round a corner
    int hidden = 0;                     // the whole hider behind walls: seen through one
    std::vector<std::string> hiddenAt;  // each hidden one: what, when and by whom
    // The match proper, from the frame after its start to the frame that saw its end.
    int64_t frames = 0;
    double cpuSeconds = 0;         // CPU time of this thread over those frames
    long allocations = 0;          // heap allocations over those frames, when a counter was given
    int64_t allocatingFrames = 0;  // of those frames, the ones that allocated at all
    // Of those, the ones that wrote no preference, logged no analytics event and traced no
    // catch, kill or match line: frames that should allocate nothing.
    int64_t quietAllocatingFrames = 0;
};

// What a benchmark wants to see of a match besides its outcome.
struct SimProbe {
    // A running count of heap allocations. With it, the trace also counts the preference
    // writes and analytics events, to tell the frames that write or log from the quiet ones.
    long (*allocations)() = nullptr;
    // Told the number of each frame of the match proper as it begins, and -1 after the last,
    // for a counter that shows where a frame's allocations come from.
    void (*frame)(long frame) = nullptr;
};

// What the sim needs of the game: its components, and its way of playing a match.
struct SimGame {
    RegisterComponents registerComponents;
    MakeMatchPlayer makeMatchPlayer;
};

class SimCommand {
public:
    SimCommand(CLI::App& app, std::filesystem::path* mapsDir,
               const std::filesystem::path* assetsDir);
    bool Chosen() const;
    // Returns the exit status: 0 when every match ran, 1 when one could not, 2 for bad flags.
    int Run(const SimGame& game) const;

private:
    void AddNoiseOption();

    CLI::App* sim_;
    std::filesystem::path* maps_dir_;
    const std::filesystem::path* assets_dir_;
    std::string map_ = "all";
    std::string mode_ = "default";
    std::string autopilot_ = "honest";
    int matches_ = 1;
    uint64_t seed_ = 0;
    int jobs_ = 1;
    bool json_ = false;
    float noise_ = 0;
};

// Plays one match on `map` (its number is the stored level) and says how it went; false
// with `error` set when the session could not start. `noise` unsteadies the autopilot's
// thumb (see MatchPlan), seeded from `seed`.
bool PlaySimMatch(const RunConfig& base, const SimGame& game, int map, const std::string& mode,
                  uint64_t seed, SimMatch* out, std::string* error, const SimProbe& probe = {},
                  MatchPlan::Knowledge knowledge = MatchPlan::Knowledge::Honest, float noise = 0);

}  // namespace vorla
