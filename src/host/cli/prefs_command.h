#pragma once
// `vorla prefs list|get|set|reset`: the player's stored progress from the command line, for
// the people who test the game. Keys and values are passed to the store as data.
#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace vorla {

class PrefsCommand {
public:
    // Adds `prefs` and its verbs to the program's command line. Each verb takes --data-dir
    // and writes it to `dataDir`, which the program's own --data-dir also fills.
    PrefsCommand(CLI::App& app, std::filesystem::path* dataDir);
    bool Chosen() const;
    // Runs the chosen verb after parsing; returns the exit status (0 ok, 1 failure, 2 bad
    // usage), with one line on stderr for anything but success.
    int Run() const;

private:
    int List(const std::filesystem::path& file) const;
    int Get(const std::filesystem::path& file) const;
    int Set(const std::filesystem::path& file) const;
    int Reset(const std::filesystem::path& file) const;

    CLI::App* app_;
    CLI::App* prefs_;
    CLI::App* list_;
    CLI::App* get_;
    CLI::App* set_;
    CLI::App* reset_;
    std::filesystem::path* data_dir_;
    std::string key_;
    std::string value_;
    bool yes_ = false;
};

}  // namespace vorla
