/*
 * Holds ads in three queues and moves them on only when a script line says so. Load and Show just
 * append; Apply finds the longest waiting match, takes it out of its queue and posts the outcome
 * with the ticket it came with. A shown ad passes from `shows_` to `on_screen_`, where reward and
 * close look for it.
 */
#include "host/sdk/script_ad_provider.h"

#include <algorithm>
#include <string>

namespace vorla {

void ScriptAdProvider::Load(AdKind kind, uint64_t ticket) {
    loads_.push_back({kind, ticket});
}

void ScriptAdProvider::Show(AdKind kind, uint64_t ticket) {
    shows_.push_back({kind, ticket});
}

bool ScriptAdProvider::Apply(std::string_view action, bool ok, std::string_view unit) {
    AdKind kind{};
    const bool anyUnit = unit.empty();
    // An unknown unit name matches nothing, so it is refused before any queue changes.
    if (!anyUnit && !AdKindFromName(unit, &kind)) return false;
    // Searches from the front, where the oldest entry sits; `also` adds a condition of the step's
    // own.
    auto find = [&](std::deque<Waiting>& list, auto&& also) {
        return std::find_if(list.begin(), list.end(), [&](const Waiting& w) {
            return (anyUnit || w.kind == kind) && also(w);
        });
    };
    auto any = [](const Waiting&) { return true; };

    if (action == "load") {
        auto it = find(loads_, any);
        if (it == loads_.end()) return false;
        // Copied first, because erasing invalidates the iterator.
        Waiting w = *it;
        loads_.erase(it);
        Outcomes().Post(
            {w.kind, ok ? AdOutcome::Loaded : AdOutcome::LoadFailed, w.ticket, ok ? "" : "No fill"},
            0);
        return true;
    }
    if (action == "show") {
        auto it = find(shows_, any);
        if (it == shows_.end()) return false;
        Waiting w = *it;
        shows_.erase(it);
        // A failed display never reaches `on_screen_`, so no reward or close can follow it.
        if (!ok) {
            Outcomes().Post({w.kind, AdOutcome::DisplayFailed, w.ticket, "Display failed"}, 0);
            return true;
        }
        Outcomes().Post({w.kind, AdOutcome::Displayed, w.ticket}, 0);
        if (w.kind == AdKind::AppOpen)
            Outcomes().Post({w.kind, AdOutcome::Impression, w.ticket}, 0);
        on_screen_.push_back(w);
        return true;
    }
    if (action == "reward") {
        auto it = find(on_screen_,
                       [](const Waiting& w) { return w.kind == AdKind::Rewarded && !w.rewarded; });
        if (it == on_screen_.end()) return false;
        // Set even when `ok` is false, so a second reward line passes over this video.
        it->rewarded = true;
        // A failed reward step withholds the reward; the video still waits for its close.
        if (ok) Outcomes().Post({it->kind, AdOutcome::Rewarded, it->ticket}, 0);
        return true;
    }
    if (action == "close") {
        auto it = find(on_screen_, any);
        if (it == on_screen_.end()) return false;
        Waiting w = *it;
        on_screen_.erase(it);
        Outcomes().Post({w.kind, AdOutcome::Closed, w.ticket}, 0);
        return true;
    }
    return false;
}

}  // namespace vorla
