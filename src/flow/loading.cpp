#include "flow/loading.h"

#include <algorithm>

#include "services/ads_controller.h"
#include "services/app_open_ad_manager.h"

namespace vorla {

void Loading::OnCreate() {
    TimeRunning = TimeLoad;
    TransLoadFill = 0;
    IsUpdate = true;
}

void Loading::OnFirstFrame() {
    StartSequence(ILoadNextScene());
}

Sequence Loading::ILoadNextScene() {
    asyncOperation = Engine::Get().LoadSceneAsync("MainScene", LoadMode::Replace);
    asyncOperation->SetAllowActivation(false);
    // Held back, the load stops at 0.9 until Tick lets it finish.
    while (asyncOperation && !asyncOperation->IsDone()) {
        if (asyncOperation->Progress() >= 0.9f) IsLoadDone = true;
        co_await WaitFrame();
    }
}

void Loading::Tick() {
    if (!IsUpdate) return;
    const float dt = Engine::Get().DeltaTime();
    TimeRunning -= dt;
    // A zero TimeLoad means no minimum: the bar is full at once rather than NaN.
    TransLoadFill = TimeLoad > 0 ? std::min(TransLoadFill + dt / TimeLoad, 1.0f) : 1.0f;
    if (TimeRunning <= 0 && IsLoadDone) {
        IsUpdate = false;
        if (asyncOperation) asyncOperation->SetAllowActivation(true);
        if (IsShowOpenAds) {
            AppOpenAdManager::Instance()->ShowAdIfAvailable();
        } else if (IsShowInter && AdsController::instance != nullptr) {
            AdsController::instance->ShowInterstitial(true);
        }
    }
}

}  // namespace vorla
