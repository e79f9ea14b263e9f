/*
 * Adds the audio subcommand with its list and render children to the command line and runs the
 * chosen one. The constructor only declares them; CLI11 fills the bound fields during parsing, so
 * Run belongs after a parse for which Chosen is true. Run loads the sound bank first, then prints
 * a table or writes one clip as a WAV.
 */
#include "host/audio/audio_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

#include "host/audio/dsp.h"
#include "host/audio/sound_bank.h"
#include "host/audio/wav.h"

namespace vorla {

namespace fs = std::filesystem;

AudioCommand::AudioCommand(CLI::App& app, const fs::path* assetsDir) : assets_dir_(assetsDir) {
    audio_ = app.add_subcommand("audio", "Listen to the game's sounds and songs: list, render");
    audio_->require_subcommand(1);
    list_ = audio_->add_subcommand(
        "list", "List every sound effect and song of the assets with its length");
    list_->footer("One line per clip: name, kind (effect or song) and length in seconds.");
    render_ = audio_->add_subcommand(
        "render", "Render one effect or song to a WAV file (mono, 16-bit, 44100 Hz)");
    // CLI11 keeps references to name_ and out_ and writes them while parsing, so this object must
    // stay at its address until then.
    render_->add_option("NAME", name_, "The clip's name, as `vorla audio list` shows it")
        ->required();
    render_->add_option("--out", out_, "The WAV file to write")->required();
    render_->footer("A song renders as one loop: played on repeat it has no seam.");
}

bool AudioCommand::Chosen() const {
    return audio_->parsed();
}

int AudioCommand::Run() const {
    SoundBank bank;
    // The folder is read through the pointer only now, so a path set after construction still
    // counts.
    if (auto error = bank.Load(*assets_dir_)) {
        std::fprintf(stderr, "%s\n", error->Line().c_str());
        return 1;
    }
    if (list_->parsed()) {
        for (const BankClip& c : bank.Clips()) {
            std::printf("%-18s %-6s %6.2f s\n", c.name.c_str(), c.song ? "song" : "effect",
                        c.length);
        }
        // printf buffers, so a failed write may surface only at the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    int index = bank.Find(name_);
    if (index < 0) {
        std::fprintf(stderr, "vorla: no sound or song named \"%s\" (see vorla audio list)\n",
                     name_.c_str());
        return 1;
    }
    std::vector<float> samples = bank.Render(static_cast<size_t>(index));
    if (auto error = WriteWav(out_, samples, synth::kSampleRate)) {
        std::fprintf(stderr, "vorla: cannot write %s: %s\n", out_.c_str(), error->c_str());
        return 1;
    }
    return 0;
}

}  // namespace vorla
