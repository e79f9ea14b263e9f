#pragma once
// `vorla audio list` and `vorla audio render NAME --out FILE.wav`: every effect and song of
// the assets, to list and to listen to (or measure) outside the game.
#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace vorla {

class AudioCommand {
public:
    AudioCommand(CLI::App& app, const std::filesystem::path* assetsDir);
    bool Chosen() const;
    // 0 ok; 1 with one line on stderr when the assets are bad, the name is unknown or the
    // file cannot be written.
    int Run() const;

private:
    CLI::App* audio_;
    CLI::App* list_;
    CLI::App* render_;
    const std::filesystem::path* assets_dir_;
    std::string name_;
    std::string out_;
};

}  // namespace vorla
