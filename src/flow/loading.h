#pragma once
// The loading screen: loads the main scene in the background, fills its bar over a minimum
// time, then lets the main scene in and asks for an app-open ad or a spaced interstitial.
#include <memory>

#include "core/component.h"
#include "core/engine.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/sequence.h"

namespace vorla {

class Loading : public Component {
public:
    // The bar's image object, and the fill the widgets draw it with.
    Ref<SceneObject> TransLoad;
    float TransLoadFill = 0;
    std::shared_ptr<AsyncSceneLoad> asyncOperation;
    float TimeLoad = 0;
    float TimeRunning = 0;
    bool IsLoadDone = false;
    bool IsUpdate = true;
    bool IsShowOpenAds = false;
    bool IsShowInter = false;

    static void Describe(Fields<Loading>& f) {
        f.Add("TransLoad", &Loading::TransLoad);
        f.Add("TimeLoad", &Loading::TimeLoad);
        f.Add("IsShowOpenAds", &Loading::IsShowOpenAds);
        f.Add("IsShowInter", &Loading::IsShowInter);
    }

    void OnCreate() override;
    void OnFirstFrame() override;
    void Tick() override;

private:
    Sequence ILoadNextScene();
};

}  // namespace vorla
