#include "host/cli/sim_command.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/input.h"
#include "core/match_player.h"
#include "host/cli/command_line.h"
#include "host/cli/sight_check.h"
#include "host/maps/map_loader.h"
#include "core/prefs.h"
#include "host/replay/jsonl_trace.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

struct SimJob {
    int map;
    uint64_t seed;
};

// A match lasts its clock plus the countdowns; anything past this is stuck.
constexpr double kMatchCapSeconds = 240;

std::vector<int> MapNumbers(const fs::path& dir) {
    std::vector<int> out;
    std::error_code ec;
    static const std::regex name(R"(Map ([0-9]{1,4})\.map)");
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::smatch m;
        std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) out.push_back(std::stoi(m[1].str()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

double ThreadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// How far the matches are: one line rewritten in place on a terminal; elsewhere (a log
// file, a pipe) whole lines, at most one a second, so the updates do not run together.
class SimProgress {
public:
    explicit SimProgress(size_t total) : total_(total), terminal_(::isatty(::fileno(stderr)) != 0) {}

    void Done(size_t done) {
        const auto now = std::chrono::steady_clock::now();
        if (terminal_) {
            std::fprintf(stderr, "\rvorla sim: %zu/%zu matches", done, total_);
            std::fflush(stderr);
            open_ = true;
        } else if (!printed_ || now - last_ >= std::chrono::seconds(1)) {
            Line(done);
        } else {
            return;
        }
        last_ = now;
        printed_ = true;
        shown_ = done;
    }
    bool Terminal() const { return terminal_; }
    // Before an error line, so it starts a line of its own.
    void Interrupt() {
        if (open_) std::fputc('\n', stderr);
        open_ = false;
    }
    void Finish(size_t done) {
        if (terminal_) {
            if (!printed_) Done(done);
            Interrupt();
        } else if (shown_ != done || !printed_) {
            Line(done);
        }
    }

private:
    void Line(size_t done) {
        std::fprintf(stderr, "vorla sim: %zu/%zu matches\n", done, total_);
        std::fflush(stderr);
        shown_ = done;
        printed_ = true;
    }

    size_t total_;
    bool terminal_;
    bool printed_ = false;
    bool open_ = false;
    size_t shown_ = 0;
    std::chrono::steady_clock::time_point last_;
};

MatchPlan::Side SideOf(const std::string& mode) {
    if (mode == "seek") return MatchPlan::Side::Seek;
    if (mode == "hide") return MatchPlan::Side::Hide;
    return MatchPlan::Side::Default;
}

// The trace's lines are read without a JSON library: a parsed line costs a couple of dozen
// allocations, and the sim reads one for every catch while it counts what the match
// allocates. The writer's fixed layout makes this safe: the head (`t`, `frame`, `kind`) and
// then the fields sorted by name, so `apex` and `bounds` come before any free text.
std::string_view After(std::string_view line, std::string_view key) {
    const size_t at = line.find(key);
    return at == std::string_view::npos ? std::string_view() : line.substr(at + key.size());
}

// A number as its text starts `text`; `*rest` is what follows it.
bool Number(std::string_view text, double* value, std::string_view* rest = nullptr) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (ec != std::errc()) return false;
    if (rest != nullptr) *rest = text.substr(static_cast<size_t>(end - text.data()));
    return true;
}

// "[x,y,z]" after `key`, as floats; nothing there reads as the origin.
Vec3 PointAfter(std::string_view line, std::string_view key) {
    std::string_view rest = After(line, key);
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        double v;
        if (!Number(rest, &v, &rest) || rest.empty() || rest[0] != (i < 2 ? ',' : ']'))
            return Vec3();
        xyz[i] = static_cast<float>(v);
        rest.remove_prefix(1);
    }
    return Vec3(xyz[0], xyz[1], xyz[2]);
}

double TimeOf(std::string_view line) {
    double t = 0;
    return Number(After(line, "{\"t\":"), &t) ? t : 0.0;
}

bool Has(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

// A catch or kill from the trace against the walls; they never move, so a frame later is as
// good as the moment itself.
void Judge(Runtime& rt, const std::string& line, SimMatch* out) {
    Physics* physics = rt.Installed<Physics>();
    if (physics == nullptr) return;
    const Bounds hider{PointAfter(line, "\"bounds\":{\"center\":["),
                       PointAfter(line, "],\"extents\":[")};
    ++out->sightings;
    switch (ViewFromApex(*physics, PointAfter(line, ",\"apex\":["), hider)) {
        case SightView::Clear:
            break;
        case SightView::Partial:
            ++out->partial;
            break;
        case SightView::Hidden: {
            // Rare, and its names are free text: read whole.
            ++out->hidden;
            const auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_object()) break;
            out->hiddenAt.push_back(event.value("kind", "") + " at " +
                                    std::to_string(event.value("t", 0.0)) + " s by " +
                                    event.value("seeker", "") + " of " + event.value("hider", ""));
            break;
        }
    }
}

}  // namespace

bool PlaySimMatch(const RunConfig& base, const SimGame& game, int map, const std::string& mode,
                  uint64_t seed, SimMatch* out, std::string* error, const SimProbe& probe,
                  MatchPlan::Knowledge knowledge, float noise) {
    *out = SimMatch{};
    out->map = map;
    MatchPlan plan;
    plan.map = map;
    plan.side = SideOf(mode);
    plan.knowledge = knowledge;
    plan.noise = noise;
    // Apart from the game's own seed, so the thumb's draws follow no pattern of the game's.
    plan.noiseSeed = seed ^ 0x9e3779b97f4a7c15ULL;
    std::unique_ptr<MatchPlayer> player = game.makeMatchPlayer(plan);
    fs::path dir = fs::temp_directory_path() /
                   ("vorla-sim-" + std::to_string(::getpid()) + "-" + std::to_string(map));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        *error = "vorla sim: cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    RunConfig config = base;
    // The folder goes when the match ends, so its progress need never reach the disk.
    config.progressInMemory = [&player](Prefs& prefs) { player->PrepareProgress(prefs); };
    config.headless = true;
    config.seed = seed;
    config.seconds = kMatchCapSeconds;
    config.frames.reset();
    config.dataDir = dir;
    config.date = Date{};
    Date::Parse("2026-01-01", &*config.date);
    config.traceFile.clear();
    config.scriptFile.clear();
    config.recordFile.clear();
    config.replayFile.clear();
    // How the match went and the seekers' catches and kills are all it reads, and a kept
    // line is an allocation.
    config.keepTrace = true;
    config.keepTraceKinds = {"match", "catch", "kill"};

    double started = -1;
    bool measuring = false;
    double cpuAtStart = 0;
    long allocationsAtStart = 0;
    long allocationsSeen = 0;  // at the last frame's input step
    auto allocations = [&probe] { return probe.allocations != nullptr ? probe.allocations() : 0; };
    uint64_t noticedSeen = 0;  // preference writes and events asked for, at the last frame
    config.drive = [&](Runtime& rt, InputEvents& input) {
        auto* trace = dynamic_cast<JsonlTrace*>(&rt.GetTrace());
        if (trace != nullptr && probe.allocations != nullptr)
            trace->NoticeKinds({"pref", "analytics"});
        rt.hooks.Add(FramePhase::Input, [&, trace, rtp = &rt] {
            Runtime& r = *rtp;
            bool allocated = false;
            if (measuring) {
                ++out->frames;
                // Once a frame, from here to here: what the last frame allocated.
                const long now = allocations();
                allocated = now != allocationsSeen;
                if (allocated) ++out->allocatingFrames;
                allocationsSeen = now;
            }
            if (measuring && probe.frame != nullptr) probe.frame(static_cast<long>(r.FrameCount()));
            player->Step(input);
            if (trace == nullptr) return;
            // The lines read here are the last frame's, as the allocations counted above.
            const uint64_t noticed = trace->Noticed();
            if (allocated && trace->Lines().empty() && noticed == noticedSeen)
                ++out->quietAllocatingFrames;
            noticedSeen = noticed;
            for (const std::string& text : trace->Lines()) {
                const bool kill = text.find("\"kind\":\"kill\"") != std::string::npos;
                if (kill || text.find("\"kind\":\"catch\"") != std::string::npos) {
                    // The player's own hider is no catch.
                    if (kill && text.find("\"player\":\"hider\"") == std::string::npos)
                        ++out->catches;
                    Judge(r, text, out);
                    continue;
                }
                if (!Has(text, "\"kind\":\"match\"")) continue;
                const double t = TimeOf(text);
                if (Has(text, "\"event\":\"start\"") && started < 0) {
                    started = t;
                    measuring = true;
                    cpuAtStart = ThreadCpuSeconds();
                    allocationsAtStart = allocations();
                    allocationsSeen = allocationsAtStart;
                    if (probe.frame != nullptr) probe.frame(static_cast<long>(r.FrameCount()));
                }
                if (Has(text, "\"event\":\"end\"") && !out->won && !out->lost) {
                    if (measuring) {
                        measuring = false;
                        if (probe.frame != nullptr) probe.frame(-1);
                        out->cpuSeconds = ThreadCpuSeconds() - cpuAtStart;
                        out->allocations = allocations() - allocationsAtStart;
                    }
                    out->won = Has(text, "\"result\":\"win\"");
                    out->lost = !out->won;
                    out->seconds = started >= 0 ? t - started : t;
                    r.Quit();
                }
            }
            trace->ForgetLines();
        });
    };
    int status = RunGame(config, game.registerComponents);
    fs::remove_all(dir, ec);
    if (status != 0) {
        *error = "vorla sim: map " + std::to_string(map) + " seed " + std::to_string(seed) +
                 " stopped with status " + std::to_string(status);
        return false;
    }
    if (!out->won && !out->lost) out->seconds = kMatchCapSeconds;
    return true;
}

namespace {

// The matches of one map, handed out one at a time to whichever job asks, through memory the
// jobs share.
struct MapQueue {
    std::atomic<int> next;
    int first;  // index of the map's first match
    int count;
};
static_assert(std::atomic<int>::is_always_lock_free);

// Each job starts on a map of its own and plays that map's matches until none are left, then
// moves to the map with the most left: a job reads a map and builds its mesh only for the few
// maps it visits, and no job waits while another still has a long map to play.
void PlayQueuedMatches(const RunConfig& base, const SimGame& game,
                       const std::vector<SimJob>& jobs, const std::string& mode,
                       MatchPlan::Knowledge knowledge, float noise, MapQueue* queues,
                       int queueCount, int start, bool terminal, FILE* outPipe) {
    int q = start;
    while (q >= 0) {
        const int k = queues[q].next.fetch_add(1);
        if (k >= queues[q].count) {
            int best = -1;
            int bestLeft = 0;
            for (int i = 0; i < queueCount; ++i) {
                const int left = queues[i].count - queues[i].next.load();
                if (left > bestLeft) {
                    best = i;
                    bestLeft = left;
                }
            }
            q = best;
            continue;
        }
        const size_t i = static_cast<size_t>(queues[q].first + k);
        SimMatch r;
        std::string error;
        bool ok = PlaySimMatch(base, game, jobs[i].map, mode, jobs[i].seed, &r, &error, {},
                               knowledge, noise);
        if (!ok) std::fprintf(stderr, "%s%s\n", terminal ? "\n" : "", error.c_str());
        std::fprintf(outPipe, "%zu %d %d %d %d %.17g\n", i, ok ? 1 : 0, r.won ? 1 : 0,
                     r.lost ? 1 : 0, r.catches, r.seconds);
        std::fflush(outPipe);
    }
}

// Child processes play the matches and send back a line each; the parent only collects.
// False when a job could not start or a match went missing.
bool PlayInJobs(const RunConfig& base, const SimGame& game, const std::vector<SimJob>& jobs,
                const std::string& mode, MatchPlan::Knowledge knowledge, float noise,
                int workers, SimProgress& progress, std::vector<SimMatch>& results,
                size_t* done) {
    std::vector<std::pair<size_t, int>> runs;  // first match and count, per map
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (runs.empty() || jobs[i].map != jobs[i - 1].map) runs.push_back({i, 0});
        ++runs.back().second;
    }
    const size_t bytes = sizeof(MapQueue) * runs.size();
    void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::fprintf(stderr, "vorla sim: cannot start a job\n");
        return false;
    }
    auto* queues = static_cast<MapQueue*>(shared);
    for (size_t m = 0; m < runs.size(); ++m)
        new (&queues[m]) MapQueue{{0}, static_cast<int>(runs[m].first), runs[m].second};
    const int queueCount = static_cast<int>(runs.size());

    std::fflush(stdout);
    std::fflush(stderr);
    bool ok = true;
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::fprintf(stderr, "vorla sim: cannot start a job\n");
            ok = false;
            break;
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (auto& [otherPid, fd] : children)
                ::close(fd);
            FILE* outPipe = ::fdopen(fds[1], "w");
            const int start = static_cast<int>(static_cast<int64_t>(w) * queueCount / workers);
            PlayQueuedMatches(base, game, jobs, mode, knowledge, noise, queues, queueCount,
                              start, progress.Terminal(), outPipe);
            std::fclose(outPipe);
            std::fflush(stderr);
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            std::fprintf(stderr, "vorla sim: cannot start a job\n");
            ok = false;
            break;
        }
        children.push_back({pid, fds[0]});
    }

    // Lines as they come from any job, so the progress line moves with the whole run.
    std::vector<bool> got(jobs.size(), false);
    std::vector<std::string> pending(children.size());
    std::vector<pollfd> open;
    for (auto& [pid, fd] : children)
        open.push_back({fd, POLLIN, 0});
    size_t live = open.size();
    char buffer[4096];
    while (live > 0) {
        if (::poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (size_t c = 0; c < open.size(); ++c) {
            if (open[c].fd < 0 || open[c].revents == 0) continue;
            const ssize_t n = ::read(open[c].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(open[c].fd);
                open[c].fd = -1;
                --live;
                continue;
            }
            pending[c].append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending[c].find('\n')) != std::string::npos) {
                size_t i;
                int played, won, lost, catches;
                double seconds;
                if (std::sscanf(pending[c].c_str(), "%zu %d %d %d %d %lg", &i, &played, &won,
                                &lost, &catches, &seconds) == 6 &&
                    i < jobs.size()) {
                    results[i] = SimMatch{jobs[i].map, won != 0, lost != 0, catches, seconds};
                    got[i] = true;
                    if (played == 0) ok = false;
                    progress.Done(++*done);
                }
                pending[c].erase(0, end + 1);
            }
        }
    }
    for (auto& p : open)
        if (p.fd >= 0) ::close(p.fd);
    for (auto& [pid, fd] : children) {
        int st = 0;
        ::waitpid(pid, &st, 0);
    }
    ::munmap(shared, bytes);
    if (std::find(got.begin(), got.end(), false) != got.end()) ok = false;
    return ok;
}

}  // namespace

SimCommand::SimCommand(CLI::App& app, fs::path* mapsDir, const fs::path* assetsDir)
    : maps_dir_(mapsDir), assets_dir_(assetsDir) {
    sim_ = app.add_subcommand("sim",
                              "Play whole matches headless with the autopilot and "
                              "report per map: wins, losses, mean catches and time");
    sim_->add_option("--map", map_, "A map number, or all")->capture_default_str();
    sim_->add_option("--mode", mode_, "The side from level 5 on: seek, hide or default")
        ->check(CLI::IsMember({"seek", "hide", "default"}))
        ->capture_default_str();
    sim_->add_option("--autopilot", autopilot_,
                     "What the seeking autopilot knows: honest (only the hiders its cone has "
                     "shown, as a person would) or oracle (every hider, through walls)")
        ->check(CLI::IsMember({"honest", "oracle"}))
        ->capture_default_str();
    sim_->add_option("--matches", matches_, "Matches per map")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    sim_->add_option("--seed", seed_, "Seed of the first match; match i plays seed + i")
        ->capture_default_str()
        ->check(CLI::Validator([](std::string& v) { return SeedTextProblem(v); }, "UINT"));
    sim_->add_option("--jobs", jobs_, "Child processes playing matches at once")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    sim_->add_flag("--json", json_, "Print the table as JSON");
    sim_->add_option("--maps", *mapsDir, "Folder of the level maps (default ASSETS/maps)")
        ->check(CLI::ExistingDirectory);
    AddNoiseOption();
}

void SimCommand::AddNoiseOption() {
    // Read as text: CLI11's range lets NaN through, since every comparison with it is false.
    auto amount = CLI::Validator(
        [](std::string& text) -> std::string {
            float v = 0;
            const char* end = text.data() + text.size();
            auto [at, ec] = std::from_chars(text.data(), end, v);
            if (ec == std::errc() && at == end && std::isfinite(v) && v >= 0 && v <= 1) return "";
            return "expected a number from 0 to 1, got \"" + Printable(text) + "\"";
        },
        "FLOAT");
    sim_->add_option("--noise", noise_,
                     "Random stick noise in the autopilot, 0 (a steady hand) to 1: how far "
                     "its thumb drifts off the way it means to go, seeded by the match, so "
                     "the same seed replays the same")
        ->check(amount)
        ->capture_default_str();
}

bool SimCommand::Chosen() const {
    return sim_->parsed();
}

int SimCommand::Run(const SimGame& game) const {
    fs::path dir = MapsFolder(*maps_dir_, *assets_dir_);
    std::vector<int> available = MapNumbers(dir);
    std::vector<int> maps;
    if (map_ == "all") {
        maps = available;
    } else {
        bool digits = !map_.empty() && map_.size() <= 4 &&
                      map_.find_first_not_of("0123456789") == std::string::npos;
        int n = digits ? std::stoi(map_) : -1;
        if (std::find(available.begin(), available.end(), n) == available.end()) {
            std::fprintf(stderr,
                         "vorla sim: --map: expected all or the number of a map in %s, "
                         "got \"%s\"\n",
                         dir.c_str(), map_.c_str());
            return 2;
        }
        maps = {n};
    }
    if (maps.empty()) {
        std::fprintf(stderr, "vorla sim: no maps in %s\n", dir.c_str());
        return 1;
    }
    const MatchPlan::Knowledge knowledge =
        autopilot_ == "oracle" ? MatchPlan::Knowledge::Oracle : MatchPlan::Knowledge::Honest;
    RunConfig base;
    base.assetsDir = *assets_dir_;
    base.mapsDir = *maps_dir_;
    // One reading of the content per process, and each map's mesh built once in it; a job
    // started below reads its own, as none has been read yet.
    base.content = NewLoadedContent();

    std::vector<SimJob> jobs;
    for (int m : maps)
        for (int i = 0; i < matches_; ++i)
            jobs.push_back({m, seed_ + static_cast<uint64_t>(i)});  // a map's matches in a row
    std::vector<SimMatch> results(jobs.size());
    bool failed = false;
    int workers = std::min<int>(jobs_, static_cast<int>(jobs.size()));
    size_t done = 0;
    SimProgress progress(jobs.size());
    if (workers <= 1) {
        for (size_t i = 0; i < jobs.size(); ++i) {
            std::string error;
            if (!PlaySimMatch(base, game, jobs[i].map, mode_, jobs[i].seed, &results[i], &error, {},
                              knowledge, noise_)) {
                progress.Interrupt();
                std::fprintf(stderr, "%s\n", error.c_str());
                failed = true;
            }
            progress.Done(++done);
        }
    } else if (!PlayInJobs(base, game, jobs, mode_, knowledge, noise_, workers, progress,
                           results, &done)) {
        failed = true;
    }
    progress.Finish(done);

    struct Row {
        int wins = 0, losses = 0, capped = 0, matches = 0;
        double catches = 0, seconds = 0;
    };
    std::map<int, Row> rows;
    for (const SimMatch& r : results) {
        Row& row = rows[r.map];
        ++row.matches;
        row.wins += r.won ? 1 : 0;
        row.losses += r.lost ? 1 : 0;
        row.capped += !r.won && !r.lost ? 1 : 0;
        row.catches += r.catches;
        row.seconds += r.seconds;
    }
    if (json_) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [map, row] : rows) {
            list.push_back({{"map", map},
                            {"matches", row.matches},
                            {"wins", row.wins},
                            {"losses", row.losses},
                            {"unfinished", row.capped},
                            {"mean_catches", std::round(row.catches / row.matches * 100) / 100},
                            {"mean_seconds", std::round(row.seconds / row.matches * 100) / 100}});
        }
        nlohmann::json doc = {{"mode", mode_}, {"seed", seed_}, {"maps", list}};
        std::printf("%s\n", doc.dump(2).c_str());
    } else {
        std::printf("%-5s %7s %5s %6s %10s %12s %10s\n", "map", "matches", "wins", "losses",
                    "unfinished", "mean_catches", "mean_time");
        for (const auto& [map, row] : rows) {
            std::printf("%-5d %7d %5d %6d %10d %12.2f %10.2f\n", map, row.matches, row.wins,
                        row.losses, row.capped, row.catches / row.matches,
                        row.seconds / row.matches);
        }
    }
    return failed ? 1 : 0;
}

}  // namespace vorla
