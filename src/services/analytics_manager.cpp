/*
 * Starts analytics and remote configuration, then gates every event on IsLoaded. Init creates the
 * two helpers and asks for a dependency check; a good answer opens the gate, sets the
 * configuration defaults and fetches the remote values. A later manager either inherits this
 * finished state or runs the start-up itself.
 */
#include "services/analytics_manager.h"

#include "core/engine.h"
#include "core/ref.h"

namespace vorla {

AnalyticsManager* AnalyticsManager::m_Instance = nullptr;

AnalyticsManager::~AnalyticsManager() {
    // A replaced manager is destroyed after the newcomer has published itself, so only the current
    // one may clear the pointer.
    if (m_Instance == this) m_Instance = nullptr;
}

void AnalyticsManager::OnCreate() {
    AnalyticsManager* earlier = m_Instance != nullptr && m_Instance != this ? m_Instance : nullptr;
    m_Instance = this;
    Engine::Get().KeepAcrossLoads(&Object());
    if (earlier != nullptr) {
        TakeOver(*earlier);
    } else {
        Init();
    }
}

void AnalyticsManager::TakeOver(AnalyticsManager& earlier) {
    // Read once, since the worker thread may set it at any moment. Both tests below then agree,
    // and the newcomer either inherits or runs Init, never both or neither.
    const bool ready = earlier.IsLoaded.load();
    if (ready) {
        m_AnalyticsLogger = earlier.m_AnalyticsLogger;
        m_RemoteConfigManager = earlier.m_RemoteConfigManager;
        fetch_success_ = earlier.fetch_success_;
        dependencyStatus = earlier.dependencyStatus;
        // Set after the logger and configuration are in place, so the gate doesn't open on missing
        // helpers.
        IsLoaded = true;
    }
    // Its object goes with it, unless this one lives there too.
    if (&earlier.Object() != &Object()) Engine::Get().Destroy(&earlier.Object());
    if (!ready) Init();
}

void AnalyticsManager::Init() {
    // Both helpers must exist before the check starts: its answer leads to InitializeAnalytics,
    // which uses the configuration manager without a null test.
    if (!m_AnalyticsLogger) m_AnalyticsLogger = std::make_shared<AnalyticsLogger>();
    if (!m_RemoteConfigManager) m_RemoteConfigManager = std::make_shared<RemoteConfigManager>();
    Log("Start Config");
    // Our host has no authoring editor, so the dependency check always runs.
    Ref<AnalyticsManager> self(this);
    Engine::Get().Service<AnalyticsService>().CheckAndFixDependenciesAsync(
        [self](DependencyStatus status) {
            AnalyticsManager* manager = self.get();
            // The manager that asked may have been replaced and destroyed before the answer comes.
            if (manager == nullptr) return;
            manager->dependencyStatus = status;
            if (status == DependencyStatus::Available) {
                manager->InitializeAnalytics();
            } else {
                // IsLoaded stays false on this path, so this manager goes on dropping events.
                LogError(std::string("Could not resolve all analytics dependencies: ") +
                         DependencyStatusName(status));
            }
        });
}

void AnalyticsManager::InitializeAnalytics() {
    IsLoaded = true;
    // Defaults come before the fetch, so a lookup has something to fall back on while the fetch
    // runs or if it fails.
    m_RemoteConfigManager->SetupDefaultConfigs();
    if (!fetch_success_) fetch_success_ = [] { Log("Fetch Remote Success"); };
    m_RemoteConfigManager->FetchData(fetch_success_);
}

RemoteSetting AnalyticsManager::GetConfigValue(const std::string& key) {
    // Not gated by IsLoaded, unlike the event calls. Before Init has run, the caller gets a
    // default-constructed setting.
    return m_RemoteConfigManager ? m_RemoteConfigManager->GetValues(key) : RemoteSetting{};
}

void AnalyticsManager::LogAnalyticsEvent(const std::string& eventName) {
    if (IsLoaded && m_AnalyticsLogger) m_AnalyticsLogger->LogEvent(eventName);
}

void AnalyticsManager::LogAnalyticsEvent(const std::string& eventName,
                                         const std::string& parameterName, double value) {
    if (IsLoaded && m_AnalyticsLogger) m_AnalyticsLogger->LogEvent(eventName, parameterName, value);
}

void AnalyticsManager::LogAnalyticsEvent(const std::string& eventName,
                                         const std::vector<EventParameter>& parameters) {
    if (IsLoaded && m_AnalyticsLogger) m_AnalyticsLogger->LogEvent(eventName, parameters);
}

void AnalyticsManager::SetUserProperty(const std::string& propertyName,
                                       const std::string& property) {
    if (IsLoaded && m_AnalyticsLogger) m_AnalyticsLogger->SetUserProperty(propertyName, property);
}

}  // namespace vorla
