/*
 * Checks level maps against the map rules and turns the outcome into an exit status. The
 * constructor only registers options that write into this object and the shared `mapsDir`, so Run
 * must come after parsing. Run settles the list of files, loads one legend, then parses and checks
 * each map in turn, going on past a bad one so that a single run reports the problems of all
 * files.
 */
#include "host/cli/maps_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "host/maps/map_check.h"
#include "host/maps/map_loader.h"
#include "host/maps/map_text.h"
#include "host/scene/content.h"

namespace vorla {

namespace fs = std::filesystem;

MapsCommand::MapsCommand(CLI::App& app, fs::path* mapsDir, const fs::path* assetsDir)
    : maps_dir_(mapsDir), assets_dir_(assetsDir) {
    maps_ = app.add_subcommand("maps", "Work with the level maps: check");
    maps_->require_subcommand(1);
    check_ = maps_->add_subcommand(
        "check",
        "Check level maps: the rules of docs/maps.md, and that every spawn point, pickup and "
        "teleport pad stands on the navigation mesh and can be walked to from the cell where "
        "the legend (ASSETS/maps/legend.json) starts walks. Without FILE, every *.map of the "
        "maps folder");
    check_->footer(
        "Prints \"N maps ok\" and exits with status 0, or one \"file:line: reason\" line per "
        "problem on stderr and status 1.");
    check_->add_option("FILE", files_, "Map files to check");
    // Both levels take the option and write the same path, so it works before or after the word
    // `check`.
    const char* dirHelp = "The maps folder (default: the program's --maps, else ASSETS/maps)";
    maps_->add_option("--maps", *mapsDir, dirHelp);
    check_->add_option("--maps", *mapsDir, dirHelp);
}

bool MapsCommand::Chosen() const {
    return maps_->parsed();
}

int MapsCommand::Run() const {
    std::vector<fs::path> files(files_.begin(), files_.end());
    if (files.empty()) {
        fs::path dir = MapsFolder(*maps_dir_, *assets_dir_);
        // With an error code passed in, is_directory does not throw; a path that cannot be
        // examined comes out false and is reported as not existing.
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            std::fprintf(stderr, "vorla: the maps folder %s does not exist\n", dir.c_str());
            return 1;
        }
        files = MapFiles(dir);
        if (files.empty()) {
            std::fprintf(stderr, "vorla: no *.map files in %s\n", dir.c_str());
            return 1;
        }
    }
    // The legend is needed even when files are named, and each parsed map is given this one shared
    // copy.
    auto legend = std::make_shared<MapLegend>();
    if (auto error = LoadMapLegend(MapLegendFile(*assets_dir_), *legend)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    // Counts files, not problems: a map with three problems prints three lines and adds one.
    int bad = 0;
    for (const fs::path& file : files) {
        std::string problem;
        const std::optional<std::string> text = ReadFile(file, &problem);
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
            ++bad;
            continue;
        }
        MapText map;
        std::vector<std::string> problems;
        if (auto error = ParseMapText(file.string(), *text, legend, map)) {
            problems.push_back(*error);
        } else {
            // CheckMap needs a parsed map, so a file that fails to parse gets its parse error
            // alone.
            problems = CheckMap(map);
        }
        for (const auto& line : problems)
            std::fprintf(stderr, "%s\n", line.c_str());
        if (!problems.empty()) ++bad;
    }
    if (bad > 0) return 1;
    std::printf("%zu map%s ok\n", files.size(), files.size() == 1 ? "" : "s");
    // stdout may be buffered, so a full disk or closed pipe can show up only at this flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vorla
