#pragma once
// --ads script: the headless script decides. Each load waits for a `load` line and each
// shown ad for a `show` line; a displayed ad then waits for `close`, and a displayed
// rewarded video may get one `reward` line before that (docs/script.md).
#include <deque>
#include <string_view>

#include "host/sdk/ad_provider.h"

namespace vorla {

class ScriptAdProvider final : public AdProvider {
public:
    void Load(AdKind kind, uint64_t ticket) override;
    void Show(AdKind kind, uint64_t ticket) override;

    // One script `ad` line: action "load", "show", "reward" or "close"; `unit` a kind name,
    // or empty for whichever ad waits longest. False when no ad waits for that step.
    bool Apply(std::string_view action, bool ok, std::string_view unit);

private:
    struct Waiting {
        AdKind kind;
        uint64_t ticket;
        bool rewarded = false;
    };
    std::deque<Waiting> loads_;
    std::deque<Waiting> shows_;
    std::deque<Waiting> on_screen_;
};

}  // namespace vorla
