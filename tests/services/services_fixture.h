#pragma once
// The game's ad and analytics controllers over the local services, in a scene of the test's
// own. The clock follows game time from 2026-01-01 unless a test moves it.
#include "host/sdk/sdk_fixture.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"
#include "services/app_open_ad_manager.h"

namespace vorla::testing {

struct ServicesFixture : SdkFixture {
    ServicesFixture() {
        registry.Register<AdsController>("AdsController");
        registry.Register<AnalyticsManager>("AnalyticsManager");
        registry.Register<AppOpenAdManager>("AppOpenAdManager");
    }
    ~ServicesFixture() { AppOpenAdManager::DestroyInstance(); }

    static std::string Scene(bool ads = true, bool analytics = true, bool debug = false) {
        std::string objects;
        if (analytics)
            objects +=
                R"({"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]})";
        if (ads) {
            if (!objects.empty()) objects += ",";
            objects +=
                R"({"name": "AdsController", "components": [{"type": "AdsController", "fields": {"IsDebug": )" +
                std::string(debug ? "true" : "false") + "}}]}";
        }
        return "{\"objects\": [" + objects + "]}";
    }

    // The analytics events logged so far, by name, in order.
    std::vector<std::string> Analytics() const {
        std::vector<std::string> out;
        for (const auto& e : Events("analytics"))
            out.push_back(e["name"]);
        return out;
    }
    std::vector<std::string> Attribution() const {
        std::vector<std::string> out;
        for (const auto& e : Events("attribution"))
            out.push_back(e["name"]);
        return out;
    }
};

}  // namespace vorla::testing
