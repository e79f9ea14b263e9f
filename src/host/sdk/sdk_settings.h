#pragma once
// The settings of the local ad, analytics and remote-config services: assets/sdk.json.
//
//     {
//       "ads": {"sdkKey": "...", "bannerUnitId": "...", "interstitialUnitId": "...",
//               "rewardedUnitId": "...", "appOpenUnitId": "..."},
//       "adProviders": {"ready": {"loadSeconds": 0.5, "watchSeconds": 2, "revenueMicros": 1500,
//                                 "closeAfterSeconds": 3, "videoSeconds": 5},
//                       "none": {"failSeconds": 0.5}},
//       "analytics": {"dependencyStatus": "Available", "checkSeconds": 0.5},
//       "remoteConfig": {"server": "remote_config.json", "fetchSeconds": 0.5,
//                        "minimumFetchIntervalSeconds": 60}
//     }
//
// "ads" is required, with the key and ids in the forms the ad services issue them; every
// other value is optional and defaults as above. Times are seconds of game time. The server
// path is relative to the assets folder. Messages about a key or id never quote its value.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/ads.h"
#include "core/analytics.h"

namespace vorla {

struct ReadyAdSettings {
    double loadSeconds = 0.5;
    double watchSeconds = 2.0;  // an ad nobody sees closes by itself after this long
    int64_t revenueMicros = 1500;
    // The demo ads a person sees: when an interstitial's close button appears, and how long
    // a rewarded video runs before it grants its reward.
    double closeAfterSeconds = 3.0;
    double videoSeconds = 5.0;
};

struct NoAdSettings {
    double failSeconds = 0.5;
};

struct AnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double checkSeconds = 0.5;
};

struct RemoteConfigSettings {
    std::filesystem::path server;  // absolute once loaded
    double fetchSeconds = 0.5;
    double minimumFetchIntervalSeconds = 60;
};

struct SdkSettings {
    AdSettings ads;
    ReadyAdSettings ready;
    NoAdSettings none;
    AnalyticsSettings analytics;
    RemoteConfigSettings remoteConfig;
};

// Parses the text of `file`; on error returns "file: where: reason".
std::optional<std::string> ParseSdkSettings(const std::string& file, const std::string& text,
                                            const std::filesystem::path& assetsDir,
                                            SdkSettings& out);

// Reads assetsDir/sdk.json. A folder without the file runs without the outside services:
// `out` stays empty and there is no error.
std::optional<std::string> LoadSdkSettings(const std::filesystem::path& assetsDir,
                                           std::optional<SdkSettings>& out);

}  // namespace vorla
