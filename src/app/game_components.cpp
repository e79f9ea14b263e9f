#include "app/game_components.h"

#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"
#include "services/app_open_ad_manager.h"

namespace vorla {

void RegisterGameComponents(ComponentRegistry& registry) {
    // The game's components register here as they arrive.
    registry.Register<GameData>("GameData");
    registry.Register<AdsController>("AdsController");
    registry.Register<AnalyticsManager>("AnalyticsManager");
    registry.Register<AppOpenAdManager>("AppOpenAdManager");
}

}  // namespace vorla
