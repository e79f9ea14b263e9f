#pragma once
// The game's one door to the analytics and remote configuration services. Events are
// dropped, not queued, until the analytics service has reported its dependencies available.
// That report, InitializeAnalytics, the fetch completion and its success callback run on a
// worker thread; IsLoaded is the one thing they share with the game thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/analytics.h"
#include "core/component.h"
#include "core/remote_config.h"
#include "services/analytics_logger.h"
#include "services/remote_config_manager.h"

namespace vorla {

class AnalyticsManager : public Component {
public:
    static AnalyticsManager* m_Instance;
    static AnalyticsManager* Instance() { return m_Instance; }

    std::atomic<bool> IsLoaded{false};
    std::shared_ptr<AnalyticsLogger> m_AnalyticsLogger;
    std::shared_ptr<RemoteConfigManager> m_RemoteConfigManager;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

    ~AnalyticsManager() override;

    void OnCreate() override;
    void Init();
    RemoteSetting GetConfigValue(const std::string& key);
    bool IsAnalyticsReady() const { return IsLoaded.load(); }

    void LogAnalyticsEvent(const std::string& eventName);
    void LogAnalyticsEvent(const std::string& eventName, const std::string& parameterName,
                           double value);
    void LogAnalyticsEvent(const std::string& eventName,
                           const std::vector<EventParameter>& parameters);
    void SetUserProperty(const std::string& propertyName, const std::string& property);

private:
    void InitializeAnalytics();
    // Every return to the loading scene brings another manager. A newcomer to a ready one
    // carries on with its readiness, its logger and its switches, and the earlier one goes:
    // a fresh start would drop every event of its first half second and pile up managers.
    // Before readiness the newcomer runs its own start-up, since the earlier one's pending
    // check answers only to it and goes with it.
    void TakeOver(AnalyticsManager& earlier);
    std::function<void()> fetch_success_;
};

}  // namespace vorla
