/*
 * Ties component types to the names content files use for them. RegisterGameComponents builds the
 * full set: it calls the match and screen parts, has the widget components added, registers the
 * actors and the rest itself, and finally registers the flow calls. The two parts can also be
 * called alone by a caller that needs less.
 */
#include "app/game_components.h"

#include "actors/auto_destroy.h"
#include "actors/booster_control.h"
#include "actors/camera_follow.h"
#include "actors/ghost_skin.h"
#include "actors/hide_bot.h"
#include "actors/hide_control.h"
#include "actors/hide_skin.h"
#include "actors/quit.h"
#include "actors/radar_view.h"
#include "actors/rotator.h"
#include "actors/seek_bot.h"
#include "actors/seek_control.h"
#include "actors/teleport.h"
#include "audio/return_when_silent.h"
#include "audio/sound_manager.h"
#include "core/callables.h"
#include "core/camera.h"
#include "core/mesh.h"
#include "core/mesh_renderer.h"
#include "core/particles.h"
#include "core/widget_components.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"
#include "flow/loading.h"
#include "flow/spawner.h"
#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"
#include "services/app_open_ad_manager.h"
#include "ui/debug_panel.h"
#include "ui/panel_start.h"
#include "ui/popup_box.h"
#include "ui/popup_lose.h"
#include "ui/popup_rate.h"
#include "ui/popup_select_mode.h"
#include "ui/popup_setting.h"
#include "ui/popup_spin.h"
#include "ui/popup_win.h"
#include "ui/ui_booster.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_gold.h"

namespace vorla {

void RegisterMatchComponents(ComponentRegistry& registry) {
    // The string is what content files write, and it stands apart from the C++ type. Renaming a
    // class is harmless as long as its string stays; changing the string cuts off content that
    // still uses the old one.
    registry.Register<GameData>("GameData");
    registry.Register<AdsController>("AdsController");
    registry.Register<AnalyticsManager>("AnalyticsManager");
    registry.Register<AppOpenAdManager>("AppOpenAdManager");
    registry.Register<GameManager>("GameManager");
    registry.Register<LevelControl>("LevelControl");
    registry.Register<Spawner>("Spawner");
    registry.Register<Loading>("Loading");
}

// The widget components are not included; RegisterGameComponents adds them through
// RegisterWidgetComponents.
void RegisterScreenComponents(ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager");
    registry.Register<PanelStart>("PanelStart");
    registry.Register<UITextGold>("UITextGold");
    registry.Register<UIBooster>("UIBooster");
    registry.Register<PopupSelectMode>("PopupSelectMode");
    registry.Register<PopupLose>("PopupLose");
    registry.Register<PopupWin>("PopupWin");
    registry.Register<PopupSetting>("PopupSetting");
    registry.Register<PopupRate>("PopupRate");
    registry.Register<PopupSpin>("PopupSpin");
    registry.Register<UISpinItem>("UISpinItem");
    registry.Register<PopupBox>("PopupBox");
    registry.Register<DebugPanel>("DebugPanel");
}

void RegisterGameComponents(ComponentRegistry& registry) {
    // The game's components register here as they arrive.
    RegisterMatchComponents(registry);
    RegisterWidgetComponents(registry);
    registry.Register<BoosterControl>("BoosterControl");
    registry.Register<Teleport>("Teleport");
    registry.Register<RadarView>("RadarView");
    // RadarView refers to a MeshFilter through its described field, so content with a cone needs
    // both names.
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<ParticleEffect>("ParticleEffect");
    // Their shared base, Seeker, is abstract and cannot be created, so the two concrete seekers
    // are registered instead.
    registry.Register<SeekControl>("SeekControl");
    registry.Register<SeekBot>("SeekBot");
    registry.Register<HideBot>("HideBot");
    registry.Register<HideControl>("HideControl");
    registry.Register<AutoDestroy>("AutoDestroy");
    registry.Register<HideSkin>("HideSkin");
    registry.Register<GhostSkin>("GhostSkin");
    registry.Register<CameraFollow>("CameraFollow");
    registry.Register<Rotator>("Rotator");
    registry.Register<Quit>("Quit");
    registry.Register<SoundManager>("SoundManager");
    registry.Register<ReturnWhenSilent>("ReturnWhenSilent");
    RegisterScreenComponents(registry);
    // This goes into the table from Callables::Global, not into `registry`, so a second call with
    // another registry registers on that table again.
    RegisterFlowCalls(Callables::Global());
}

}  // namespace vorla
