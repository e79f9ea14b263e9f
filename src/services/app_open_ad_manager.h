#pragma once
// Loads and shows the app-open ad through the app-open ad SDK. Used as one lazily created
// object (Instance); an AppOpenAdManager placed in a scene only initialises the SDK.
#include <memory>
#include <string>

#include "core/ads.h"
#include "core/component.h"

namespace vorla {

class AppOpenAdManager : public Component {
public:
    // Created on first use, with the app-open unit id of the ad settings.
    static AppOpenAdManager* Instance();
    // Drops the instance, for a new engine in the same process (tests).
    static void DestroyInstance();

    std::string AD_UNIT_ID;
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;

    void OnCreate() override;
    bool IsAdAvailable() const { return ad != nullptr; }
    void LoadAd();
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent(const AppOpenNotice& notice);
    void HandleAdFailedToPresentFullScreenContent(const AppOpenNotice& notice);
    void HandleAdDidPresentFullScreenContent(const AppOpenNotice& notice);
    void HandleAdDidRecordImpression(const AppOpenNotice& notice);
    void HandlePaidEvent(const AppOpenNotice& notice);

private:
    static std::unique_ptr<AppOpenAdManager> instance;
};

}  // namespace vorla
