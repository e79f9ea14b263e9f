#pragma once
// --ads ready: every load succeeds after a short delay; a shown ad displays at once and
// closes after the watch time, a rewarded video granting its reward just before it closes.
#include "host/sdk/ad_provider.h"
#include "host/sdk/sdk_settings.h"

namespace vorla {

class ReadyAdProvider final : public AdProvider {
public:
    explicit ReadyAdProvider(const ReadyAdSettings& settings) : settings_(settings) {}
    void Load(AdKind kind, uint64_t ticket) override;
    void Show(AdKind kind, uint64_t ticket) override;

private:
    ReadyAdSettings settings_;
};

}  // namespace vorla
