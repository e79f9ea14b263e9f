/*
 * Keeps three sets of values: the defaults, the last fetched ones and the active ones. A fetch
 * reads the server file through the deferred work and on success replaces the fetched set.
 * GetValue sees nothing of it until FetchAndActivateAsync copies it to the active set, which comes
 * before the defaults. One mutex guards the sets and the fetch status, and fetch continuations run
 * outside it.
 */
#include "host/sdk/local_remote_config.h"

#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;

namespace {

// Strings pass unchanged because dump would put quotes round them; other values become their JSON
// text, such as true or 5, the same form that ReadServer stores.
std::string DefaultText(const ConfigDefaultValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                return json(v).dump();
            }
        },
        value);
}

}  // namespace

LocalRemoteConfig::ServerRead LocalRemoteConfig::ReadServer(const std::filesystem::path& file) {
    ServerRead read;
    std::string problem;
    const std::optional<std::string> text = ReadFile(file, &problem);
    // Only a missing file is a server that did not answer; anything else there is a bad file.
    if (!text && problem == kNoSuchFile) return read;
    read.found = true;
    if (!text) {
        read.error = "remote config " + file.string() + ": " + problem;
        return read;
    }
    json j;
    if (auto e = ParseJsonText(file.string(), *text, j)) {
        read.error = "remote config " + e->Line();
        return read;
    }
    if (!j.is_object()) {
        read.error = "remote config " + file.string() + ": expected an object of keys and values";
        return read;
    }
    for (const auto& [key, value] : j.items()) {
        if (value.is_string()) {
            read.values[key] = value.get<std::string>();
        } else if (value.is_boolean() || value.is_number()) {
            read.values[key] = value.dump();
        } else {
            // One bad value rejects the whole file: {"a": 1, "b": [2]} stores a, then fails on b
            // and clears, so a half-read set cannot pass for a good one.
            read.error = "remote config " + file.string() + ": " + key +
                         ": expected true, false, a number or a string";
            read.values.clear();
            return read;
        }
    }
    return read;
}

void LocalRemoteConfig::SetDefaultsAsync(const ConfigDefaults& defaults) {
    // Nobody waits for this, so it may as well take effect at once.
    std::lock_guard lock(m_);
    defaults_.clear();
    for (const auto& [key, value] : defaults)
        defaults_[key] = DefaultText(value);
}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds,
                                   std::function<void(const FetchRequest&)> continuation) {
    const double now = clock_.NowSeconds();
    bool throttled = false;
    bool fromCache = false;
    {
        std::lock_guard lock(m_);
        ++in_flight_;
        // The cache is asked first, then the throttle. After a fetch at 100 with a minimum
        // interval of 60, a call at 150 with an expiry of 0 is throttled until 160, while one with
        // an expiry of 3600 is answered from the cache.
        if (has_fetched_ && cacheExpirationSeconds > 0 &&
            now - info_.fetchTime < cacheExpirationSeconds) {
            fromCache = true;
        } else if (last_server_fetch_ &&
                   now < *last_server_fetch_ + settings_.minimumFetchIntervalSeconds) {
            throttled = true;
            info_.throttledEndTime = *last_server_fetch_ + settings_.minimumFetchIntervalSeconds;
        } else {
            // Noted at the start, so a fetch that then fails counts towards the interval too.
            last_server_fetch_ = now;
        }
    }
    // Shared by the work, which fills it, and Complete, which reads it; the work therefore has to
    // end before the completion runs.
    auto read = std::make_shared<ServerRead>();
    std::function<void()> work;
    if (!throttled && !fromCache) {
        work = [read, file = settings_.server] { *read = ReadServer(file); };
    }
    work_.Start(settings_.fetchSeconds, std::move(work),
                [this, read, throttled, fromCache, continuation = std::move(continuation)] {
                    Complete(*read, throttled, fromCache, continuation);
                });
}

void LocalRemoteConfig::Complete(const ServerRead& read, bool throttled, bool fromCache,
                                 const std::function<void(const FetchRequest&)>& continuation) {
    FetchRequest request;
    {
        std::lock_guard lock(m_);
        --in_flight_;
        if (throttled) {
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Throttled;
            request.status = TaskStatus::Faulted;
        } else if (fromCache) {
            info_.lastFetchStatus = LastFetchStatus::Success;
        } else if (!read.found || read.error) {
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Error;
            request.status = TaskStatus::Faulted;
        } else {
            // The branches above leave fetched_ alone, so a failure keeps the earlier values.
            fetched_ = read.values;
            has_fetched_ = true;
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = clock_.NowSeconds();
        }
    }
    // Done after the lock is released, since a continuation that calls GetValue or Info takes m_
    // again. A missing file carries no error text and is not logged.
    if (read.error) engine_.LogError(*read.error);
    if (continuation) continuation(request);
}

void LocalRemoteConfig::FetchAndActivateAsync() {
    // The values were fetched a moment ago and are fresh, so this only activates them, on
    // the same schedule as a fetch.
    work_.Start(settings_.fetchSeconds, nullptr, [this] {
        std::lock_guard lock(m_);
        // Replaces the whole set, so a key gone from the server falls back to its default.
        if (has_fetched_) active_ = fetched_;
    });
}

ConfigInfo LocalRemoteConfig::Info() const {
    std::lock_guard lock(m_);
    ConfigInfo info = info_;
    // Set on the copy, so info_ still holds the last result.
    if (in_flight_ > 0) info.lastFetchStatus = LastFetchStatus::Pending;
    return info;
}

RemoteSetting LocalRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(m_);
    if (auto it = active_.find(key); it != active_.end()) return {ValueSource::Remote, it->second};
    if (auto it = defaults_.find(key); it != defaults_.end()) {
        return {ValueSource::Default, it->second};
    }
    return {};
}

}  // namespace vorla
