#pragma once
// The key boxes: a row of closed chests, each opened once with a key for gold or a hat the
// player lacks, a row of key slots, and a video that gives a key while the day's allowance
// lasts.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/sequence.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_skeleton.h"
#include "ui/chance_table.h"

namespace vorla {

class Random;

class PopupBox : public Component {
public:
    std::vector<Ref<Image>> ImgKeys;
    Ref<Button> BtnAdsGetKey;
    Ref<Label> TxtAdsGetKey;
    std::vector<Ref<Button>> BtnBoxs;
    std::vector<Ref<SkeletonView>> AnimBoxs;
    Ref<SceneObject> ObjReward;
    Ref<Image> ImgReward;
    Ref<Label> TxtReward;
    std::vector<std::string> SprSkinItems;
    std::string SprGoldItem;
    Ref<Button> BtnClose;
    // Says what to do where the video offer would be, while it is not.
    Ref<Label> TxtHint;
    int BoxID = 0;
    int Key = 0;
    bool IsOpenning = false;

    static void Describe(Fields<PopupBox>& f);

    void OnCreate() override;
    void OnActivated() override;

    void OnOpenBox(int id);
    void GetAdsKey();
    void GetAdsKeySuccess();
    void OnClose();

    // What one box holds: gold by 95 in 100 (always when no hat is left to win), else one of
    // the locked hats; the amount or the hat is drawn after the kind. Draws in that order
    // from `rng`: the kind (0..99), then the amount (50..149) or the hat.
    static LootItem DrawLoot(Random& rng, const std::vector<int>& lockedHats);
    // The hats a box may still give, ascending.
    static std::vector<int> LockedHats();
    // Whether box `id` was opened in this popup's life.
    bool IsOpened(int id) const;

private:
    Sequence IOpenBox();
    void ShowKeys();
    void RefreshAdsText();
    void ShowAdsButton(bool shown);
    std::vector<bool> opened_;
    // A video was asked for and its reward has not come: a second reward for the same video
    // gives nothing.
    bool adPending_ = false;
};

}  // namespace vorla
