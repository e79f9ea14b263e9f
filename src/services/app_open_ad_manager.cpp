/*
 * Holds one app-open ad at a time and takes it through load, show and replacement. LoadAd fills
 * `ad`, ShowAdIfAvailable presents it, and either ending, dismissed or failed to present, drops it
 * and loads the next. `isShowingAd` spans the time from the show call to that ending.
 */
#include "services/app_open_ad_manager.h"

#include "core/engine.h"

namespace vorla {

std::unique_ptr<AppOpenAdManager> AppOpenAdManager::instance;

namespace {
AppOpenAds& Sdk() {
    return Engine::Get().Service<AppOpenAds>();
}
}  // namespace

AppOpenAdManager* AppOpenAdManager::Instance() {
    // Created on first use, with the unit id filled in before anyone can call LoadAd. The engine
    // must already offer AdSettings by then.
    if (!instance) {
        instance = std::make_unique<AppOpenAdManager>();
        instance->AD_UNIT_ID = Engine::Get().Service<AdSettings>().appOpenUnitId;
    }
    return instance.get();
}

void AppOpenAdManager::DestroyInstance() {
    // The next Instance() call builds a new manager, which needs its own LoadAd before it has
    // anything to show.
    instance.reset();
}

void AppOpenAdManager::OnCreate() {
    Sdk().Initialize(*this, [] {});
}

void AppOpenAdManager::LoadAd() {
    AdRequest request;
    Sdk().Load(*this, AD_UNIT_ID, ScreenOrientation::Portrait, request,
               [this](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
                   // A failed load leaves `ad` as it was; the message is only logged.
                   if (error != nullptr) {
                       Log("Failed to load the ad. (reason: " + error->message + ")");
                       return;
                   }
                   ad = std::move(loaded);
               });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    Log("ShowAdIfAvailable");
    Log(std::string("AppOpenAd Avaiable: ") + (IsAdAvailable() ? "True" : "False"));
    // Returns quietly when nothing is loaded or an ad is already up, so callers may ask on every
    // return to the game.
    if (!IsAdAvailable() || isShowingAd) return;
    // The SDK drops these handlers if this object goes, so `this` is safe in them.
    ad->Subscribe(*this, AppOpenEvent::Dismissed,
                  [this](const AppOpenNotice& n) { HandleAdDidDismissFullScreenContent(n); });
    ad->Subscribe(*this, AppOpenEvent::FailedToPresent,
                  [this](const AppOpenNotice& n) { HandleAdFailedToPresentFullScreenContent(n); });
    ad->Subscribe(*this, AppOpenEvent::Presented,
                  [this](const AppOpenNotice& n) { HandleAdDidPresentFullScreenContent(n); });
    ad->Subscribe(*this, AppOpenEvent::ImpressionRecorded,
                  [this](const AppOpenNotice& n) { HandleAdDidRecordImpression(n); });
    ad->Subscribe(*this, AppOpenEvent::Paid,
                  [this](const AppOpenNotice& n) { HandlePaidEvent(n); });
    // Marked before the SDK says the ad is up: a second return from the background in
    // between would otherwise show the same ad again.
    isShowingAd = true;
    ad->Show();
    Log("ShowAdIfAvailable Done!");
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent(const AppOpenNotice&) {
    Log("Closed app open ad");
    // A shown ad isn't used again. Dropping it here also means each ad object gets its handlers
    // only once.
    ad = nullptr;
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AppOpenNotice& notice) {
    Log("Failed to present the ad (reason: " + notice.error.message + ")");
    ad = nullptr;
    // Cleared on failure too, as no dismissal follows an ad that never appeared; left set, it
    // would block every later show.
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent(const AppOpenNotice&) {
    Log("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression(const AppOpenNotice&) {
    Log("Recorded ad impression");
}

void AppOpenAdManager::HandlePaidEvent(const AppOpenNotice& notice) {
    Log("Received paid event. (currency: " + notice.value.currencyCode +
        ", value: " + std::to_string(notice.value.value));
}

}  // namespace vorla
