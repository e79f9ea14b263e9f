/*
 * Answers each load and show by posting the ad's whole life ahead of time, every result carrying
 * the caller's ticket.
 */
#include "host/sdk/ready_ad_provider.h"

namespace vorla {

void ReadyAdProvider::Load(AdKind kind, uint64_t ticket) {
    Outcomes().Post({kind, AdOutcome::Loaded, ticket}, settings_.loadSeconds);
}

void ReadyAdProvider::Show(AdKind kind, uint64_t ticket) {
    Outcomes().Post({kind, AdOutcome::Displayed, ticket}, 0);
    if (kind == AdKind::AppOpen) Outcomes().Post({kind, AdOutcome::Impression, ticket}, 0);
    if (kind == AdKind::Rewarded || kind == AdKind::AppOpen) {
        AdResult paid{kind, AdOutcome::RevenuePaid, ticket};
        paid.revenueMicros = settings_.revenueMicros;
        Outcomes().Post(paid, 0);
    }
    // The reward and the close share one delay, so the reward must be posted first to come first.
    if (kind == AdKind::Rewarded) {
        Outcomes().Post({kind, AdOutcome::Rewarded, ticket}, settings_.watchSeconds);
    }
    Outcomes().Post({kind, AdOutcome::Closed, ticket}, settings_.watchSeconds);
}

}  // namespace vorla
