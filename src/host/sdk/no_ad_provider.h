#pragma once
// --ads none: no ad is ever ready. Every load fails after a short delay, so the game's
// reload back-off shows in the trace.
#include "host/sdk/ad_provider.h"
#include "host/sdk/sdk_settings.h"

namespace vorla {

class NoAdProvider final : public AdProvider {
public:
    explicit NoAdProvider(const NoAdSettings& settings) : settings_(settings) {}
    void Load(AdKind kind, uint64_t ticket) override {
        Outcomes().Post({kind, AdOutcome::LoadFailed, ticket, "No fill"}, settings_.failSeconds);
    }
    void Show(AdKind kind, uint64_t ticket) override {
        Outcomes().Post({kind, AdOutcome::DisplayFailed, ticket, "No ad to show"}, 0);
    }

private:
    NoAdSettings settings_;
};

}  // namespace vorla
