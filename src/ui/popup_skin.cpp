#include "ui/popup_skin.h"

#include <string>

#include "core/engine.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "flow/game_manager.h"
#include "progress/game_data.h"
#include "ui/ui_skin_element.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

const std::vector<int>& Empty() {
    static const std::vector<int> none;
    return none;
}

}  // namespace

void PopupSkin::Describe(Fields<PopupSkin>& f) {
    f.Add("TxtGold", &PopupSkin::TxtGold);
    f.Add("CameraRender3D", &PopupSkin::CameraRender3D);
    f.Add("ObjRender3D", &PopupSkin::ObjRender3D);
    f.Add("ModelSkinView", &PopupSkin::ModelSkinView);
    f.Add("SprSkinHats", &PopupSkin::SprSkinHats);
    f.Add("SprSkinBodys", &PopupSkin::SprSkinBodys);
    f.Add("SprSkinVorlas", &PopupSkin::SprSkinVorlas);
    f.Add("BtnTabHat", &PopupSkin::BtnTabHat);
    f.Add("BtnTabBody", &PopupSkin::BtnTabBody);
    f.Add("BtnTabVorla", &PopupSkin::BtnTabVorla);
    f.Add("TxtTabHat", &PopupSkin::TxtTabHat);
    f.Add("TxtTabBody", &PopupSkin::TxtTabBody);
    f.Add("TxtTabVorla", &PopupSkin::TxtTabVorla);
    f.Add("TxtTabColor", &PopupSkin::TxtTabColor);
    f.Add("RootUI", &PopupSkin::RootUI);
    f.Add("UISkinElement", &PopupSkin::UISkinElement);
    f.Add("BtnClose", &PopupSkin::BtnClose);
}

void PopupSkin::OnCreate() {
    ui::Show(CameraRender3D, false);
    ui::Bind(BtnTabHat, [this] { OnSelectTabHat(); });
    ui::Bind(BtnTabBody, [this] { OnSelectTabBody(); });
    ui::Bind(BtnTabVorla, [this] { OnSelectTabVorla(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
}

void PopupSkin::OnActivated() {
    ui::Show(CameraRender3D, true);
    OnSelectTabBody();
}

void PopupSkin::Tick() {
    if (Label* gold = TxtGold.get(); gold != nullptr && GameData::instance != nullptr)
        gold->text = std::to_string(GameData::instance->GetGold());
}

void PopupSkin::OnSelectTabHat() {
    BuildTab(SkinType::Hat);
}
void PopupSkin::OnSelectTabBody() {
    BuildTab(SkinType::Body);
}
void PopupSkin::OnSelectTabVorla() {
    BuildTab(SkinType::Vorla);
}

void PopupSkin::BuildTab(SkinType type) {
    tab_ = type;
    GameData* data = GameData::instance;
    int model = 0;
    if (type == SkinType::Vorla) {
        // A stored look the catalogue does not have shows the first one.
        const int worn = data != nullptr ? data->GetUseSkinVorlaID() : 1;
        model = worn >= 1 && static_cast<size_t>(worn) < ObjRender3D.size() ? worn : 1;
    }
    OnRenderModelView(model);
    ListUISkinElement.clear();

    const Ref<Button>* tabs[] = {&BtnTabHat, &BtnTabBody, &BtnTabVorla};
    const Ref<Label>* captions[] = {&TxtTabHat, &TxtTabBody, &TxtTabVorla};
    const int open = static_cast<int>(type);
    for (int i = 0; i < 3; ++i) {
        if (Button* b = tabs[i]->get()) {
            if (auto* image = b->Object().GetComponent<Image>())
                image->color = i == open ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0};
        }
        const size_t which = i == open ? 0 : 1;
        if (Label* l = captions[i]->get(); l != nullptr && which < TxtTabColor.size())
            l->color = TxtTabColor[which];
    }

    const std::vector<std::string>& icons = type == SkinType::Hat    ? SprSkinHats
                                            : type == SkinType::Body ? SprSkinBodys
                                                                     : SprSkinVorlas;
    const std::vector<int>& prices = data == nullptr          ? Empty()
                                     : type == SkinType::Hat  ? data->GoldPrice_Hat
                                     : type == SkinType::Body ? data->GoldPrice_Body
                                                              : data->GoldPrice_Vorla;
    const std::vector<int>& videos = data == nullptr          ? Empty()
                                     : type == SkinType::Hat  ? data->VideoRequire_Hat
                                     : type == SkinType::Body ? data->VideoRequire_Body
                                                              : data->VideoRequire_Vorla;
    WidgetRect* root = RootUI.get();
    if (root == nullptr) return;
    SceneObject& list = root->Object();
    // Cards are made only when a tab needs more than exist, and serve every tab after.
    while (list.Children().size() < icons.size()) {
        SceneObject* card =
            Engine::Get().Instantiate(UISkinElement, Vec3::Zero(), Quat::Identity(), &list);
        if (card == nullptr) break;
        // Named by place, so a script or a test can tap the n-th card of any tab.
        card->name = "Card" + std::to_string(list.Children().size());
    }
    const std::vector<SceneObject*> children = list.Children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject* child = children[i];
        if (i >= icons.size()) {
            child->SetActive(false);
            continue;
        }
        child->SetActive(true);
        auto* card = child->GetComponent<vorla::UISkinElement>();
        if (card == nullptr) continue;
        // A picture beyond the catalogue has no price to honour: its card stays hidden rather
        // than selling a skin for nothing.
        if (i >= prices.size() || i >= videos.size()) {
            child->SetActive(false);
            continue;
        }
        card->Setup(this, static_cast<int>(i) + 1, type, icons[i], prices[i], videos[i]);
        ListUISkinElement.emplace_back(card);
    }
    if (auto* grid = list.GetComponent<ScrollGrid>()) grid->scroll = 0;
    root->offset = {0, 0};
}

void PopupSkin::OnReloadUI() {
    if (HideSkin* model = ModelSkinView.get()) model->LoadSkinPref();
    for (const auto& c : ListUISkinElement) {
        if (vorla::UISkinElement* card = c.get()) card->LoadUI();
    }
}

void PopupSkin::OnPreviewSkin(SkinType type, int skinID) {
    if (type == SkinType::Vorla) {
        OnRenderModelView(skinID);
        return;
    }
    if (HideSkin* model = ModelSkinView.get()) model->PreviewSkin(type, skinID);
}

void PopupSkin::OnChangeSelectedEff(int skinID) {
    for (const auto& c : ListUISkinElement) {
        if (vorla::UISkinElement* card = c.get()) card->OnOffSelectedEff();
    }
    const size_t at = static_cast<size_t>(skinID - 1);
    if (skinID >= 1 && at < ListUISkinElement.size()) {
        if (vorla::UISkinElement* card = ListUISkinElement[at].get()) card->OnShowSelectedEff();
    }
}

void PopupSkin::OnRenderModelView(int index) {
    shownModel_ = -1;
    for (size_t i = 0; i < ObjRender3D.size(); ++i) {
        const bool shown = static_cast<int>(i) == index;
        ui::Show(ObjRender3D[i], shown);
        if (shown && ObjRender3D[i]) shownModel_ = index;
    }
}

void PopupSkin::OnClose() {
    if (GameManager::instance != nullptr) GameManager::instance->OnUpdateSeekByUI();
    ui::Show(CameraRender3D, false);
    Object().SetActive(false);
}

}  // namespace vorla
