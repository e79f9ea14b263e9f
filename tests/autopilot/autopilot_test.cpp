// The seeking autopilot as a person plays: it goes for the hiders its cone has shown and
// otherwise walks the map, while the all-knowing one heads for hiders through walls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "core/engine.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

// Both hiders are walled into a room of their own: no cone can ever show them, and no path
// leads there.
constexpr const char* kWalledIn = R"(ControlType = Seek
TargetKill = 1
LevelTime = 20
cell = 2
---
######################
#.............#......#
#.............#..P...#
#.............#......#
#......S......#..H...#
#.............#......#
#.............#......#
#.............#......#
######################
)";

// The pilot under test, and beside it a record of where the player's seeker stood each
// frame and where the hiders are.
struct Track {
    std::vector<Vec3> seeker;
    Vec3 hider;
    bool hiderFound = false;
};

class Recording final : public MatchPlayer {
public:
    Recording(std::unique_ptr<MatchPlayer> inner, Track* track)
        : inner_(std::move(inner)), track_(track) {}
    void PrepareProgress(Prefs& prefs) const override { inner_->PrepareProgress(prefs); }
    void Step(InputEvents& input) override {
        inner_->Step(input);
        Engine& engine = Engine::Get();
        const int enemy = engine.Service<Physics>().NameToLayer("Enemy");
        const Component* player = engine.FindFirstMatching(
            [](Component& c) { return c.Object().tag == "Player"; }, false);
        const Component* hider = engine.FindFirstMatching(
            [enemy](Component& c) {
                return c.Object().layer == enemy && c.Object().tag != "Player";
            },
            false);
        if (player != nullptr) track_->seeker.push_back(player->Object().Position());
        if (hider != nullptr && !track_->hiderFound) {
            track_->hider = hider->Object().Position();
            track_->hiderFound = true;
        }
    }

private:
    std::unique_ptr<MatchPlayer> inner_;
    Track* track_;
};

struct Walk {
    double towardHider = 0;  // of the steps that moved, the share that closed on the hiders
    size_t cellsFirstHalf = 0;
    size_t cellsSecondHalfNew = 0;  // ground first stood on in the second half
};

Walk PlayWalledIn(MatchPlan::Knowledge knowledge) {
    const fs::path dir = fs::temp_directory_path() /
                         ("vorla-autopilot-" + std::to_string(static_cast<int>(knowledge)));
    fs::create_directories(dir);
    std::ofstream(dir / "Map 1.map") << kWalledIn;
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    base.mapsDir = dir;
    Track track;
    SimGame game{RegisterGameComponents, [&track](const MatchPlan& plan) {
                     return std::make_unique<Recording>(MakeMatchPilot(plan), &track);
                 }};
    SimMatch match;
    std::string error;
    EXPECT_TRUE(PlaySimMatch(base, game, 1, "default", 3, &match, &error, {}, knowledge)) << error;
    fs::remove_all(dir);
    EXPECT_TRUE(track.hiderFound);

    Walk walk;
    int moved = 0;
    int toward = 0;
    std::set<std::pair<int, int>> seen;
    const size_t half = track.seeker.size() / 2;
    for (size_t i = 1; i < track.seeker.size(); ++i) {
        const Vec3 a = track.seeker[i - 1];
        const Vec3 b = track.seeker[i];
        const float step = std::hypot(b.x - a.x, b.z - a.z);
        if (step > 1e-3f) {
            ++moved;
            const float before = std::hypot(track.hider.x - a.x, track.hider.z - a.z);
            const float after = std::hypot(track.hider.x - b.x, track.hider.z - b.z);
            if (before - after > 0.7f * step) ++toward;
        }
        const std::pair<int, int> cell{static_cast<int>(std::floor(b.x / 2)),
                                       static_cast<int>(std::floor(b.z / 2))};
        if (seen.insert(cell).second && i >= half) ++walk.cellsSecondHalfNew;
        if (i < half) walk.cellsFirstHalf = seen.size();
    }
    walk.towardHider = moved > 0 ? static_cast<double>(toward) / moved : 0;
    return walk;
}

TEST(Autopilot, SeeksOnlyWhatItHasSeenAndWalksTheMapMeanwhile) {
    const Walk honest = PlayWalledIn(MatchPlan::Knowledge::Honest);
    const Walk oracle = PlayWalledIn(MatchPlan::Knowledge::Oracle);
    // The fixture shows the difference: knowing through walls, the seeker makes for them.
    EXPECT_GT(oracle.towardHider, 0.8);
    EXPECT_LT(honest.towardHider, 0.6);
    // It keeps finding ground it has not stood on, not only in its first seconds.
    EXPECT_GT(honest.cellsFirstHalf, 10u);
    EXPECT_GT(honest.cellsSecondHalfNew, 5u);
}

}  // namespace
}  // namespace vorla
