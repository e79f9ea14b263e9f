#pragma once
// `vorla maps check [FILE ...]`: holds level maps to every rule a playable map keeps, for
// the people who design levels. Without files it checks every map of the maps folder.
#include <filesystem>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vorla {

class MapsCommand {
public:
    // Adds `maps check` to the program's command line. `--maps DIR` on the verb writes to
    // `mapsDir`, as the program's own --maps does; an empty one means `assetsDir`/maps.
    MapsCommand(CLI::App& app, std::filesystem::path* mapsDir,
                const std::filesystem::path* assetsDir);
    bool Chosen() const;
    // Runs after parsing; returns the exit status: 0 when every map passes, with "N maps ok"
    // on stdout, else 1 with one "file:line: reason" line per problem on stderr.
    int Run() const;

private:
    CLI::App* maps_;
    CLI::App* check_;
    std::filesystem::path* maps_dir_;
    const std::filesystem::path* assets_dir_;
    std::vector<std::string> files_;
};

}  // namespace vorla
