/*
 * Turns the text of sdk.json into an SdkSettings, stopping at the first problem with a message
 * that names the file and the setting. LoadSdkSettings finds and reads the file, ParseSdkSettings
 * walks it section by section, and Reader does the checks they have in common. Everything is
 * gathered in a local value that is handed over only after the last check, so a failed parse
 * leaves the caller's settings untouched.
 */
#include "host/sdk/sdk_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The checks share one convention: an empty result means the value passed, and a filled one is the
// finished error message. That lets the parser chain them as `if (auto e = ...) return e;`.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Returns an optional that is always filled, so a check can return it directly as its own
    // result.
    std::optional<std::string> Fail(const std::string& where, const std::string& reason) const {
        return file_ + ": " + where + ": " + reason;
    }

    // Accepts an object whose keys are all in `keys`; a missing key is no error here. An empty
    // `where` stands for the top level. A misspelt setting is therefore reported instead of
    // silently falling back to its default.
    std::optional<std::string> Keys(const json& j, const std::string& where,
                                    std::initializer_list<const char*> keys) const {
        if (!j.is_object()) return Fail(where.empty() ? "(top)" : where, "expected an object");
        for (const auto& item : j.items()) {
            const std::string& key = item.key();
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
                std::string known;
                for (const char* k : keys)
                    known += std::string(known.empty() ? "" : ", ") + k;
                // The message lists the accepted names: an unknown `x` under `adProviders` gives
                // "adProviders.x: unknown setting (expected one of ready, none)".
                return Fail(Join(where, key), "unknown setting (expected one of " + known + ")");
            }
        }
        return std::nullopt;
    }

    // An absent key leaves `out` alone, which keeps the default already in the settings struct.
    // Zero is allowed; a negative number or a string is an error.
    std::optional<std::string> Seconds(const json& j, const std::string& where, const char* key,
                                       double& out) const {
        // This test has to come first: on a const json object, operator[] with a missing key is
        // undefined.
        if (!j.contains(key)) return std::nullopt;
        const json& v = j[key];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
            return Fail(Join(where, key), "expected seconds, 0 or more");
        }
        out = v.get<double>();
        return std::nullopt;
    }

    // A key or id: checked for its form, never quoted back.
    std::optional<std::string> Secret(const json& j, const std::string& where, const char* key,
                                      const std::string& form, bool (*valid)(const std::string&),
                                      std::string& out) const {
        // Unlike Seconds, an absent key is an error here. The messages are built from `form`
        // alone, so callers must describe the shape and not pass the value.
        if (!j.contains(key)) return Fail(Join(where, key), "missing; expected " + form);
        if (!j[key].is_string() || !valid(j[key].get<std::string>())) {
            return Fail(Join(where, key), "expected " + form);
        }
        out = j[key].get<std::string>();
        return std::nullopt;
    }

    // Builds the dotted path used in messages: "ads" and "sdkKey" give "ads.sdkKey", while an
    // empty `where` gives the bare key.
    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

private:
    // A reference, not a copy, so the file name must outlive the reader.
    const std::string& file_;
};

// The lambda takes unsigned char because isalnum is undefined for negative values, which a plain
// char can hold for bytes above 0x7f.
bool IsSdkKey(const std::string& s) {
    return s.size() == 86 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

// Upper and lower case digits both pass.
bool IsHexUnitId(const std::string& s) {
    return s.size() == 16 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// The range shuts out the space, control characters, DEL and every byte outside ASCII.
bool IsAppOpenUnitId(const std::string& s) {
    return s.size() == 38 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace

// Starts from the struct's defaults and overwrites only what the text gives. `assetsDir` is used
// just to place a relative server path.
std::optional<std::string> ParseSdkSettings(const std::string& file, const std::string& text,
                                            const fs::path& assetsDir, SdkSettings& out) {
    json j;
    if (auto e = ParseJsonText(file, text, j)) {
        // The parser quotes the text it last read, which may be part of the key.
        if (size_t at = e->reason.find("; last read"); at != std::string::npos) {
            e->reason.erase(at);
        }
        return e->Line();
    }
    Reader r(file);
    SdkSettings s;
    // This also rejects a top level that is not an object, so the lookups below can rely on having
    // one.
    if (auto e = r.Keys(j, "", {"ads", "adProviders", "analytics", "remoteConfig"})) return e;

    if (!j.contains("ads")) return r.Fail("ads", "missing; the ad settings are required");
    const json& ads = j["ads"];
    if (auto e = r.Keys(
            ads, "ads",
            {"sdkKey", "bannerUnitId", "interstitialUnitId", "rewardedUnitId", "appOpenUnitId"})) {
        return e;
    }
    const std::string hex = "16 hexadecimal digits";
    if (auto e = r.Secret(ads, "ads", "sdkKey", "86 letters, digits, '-' or '_'", IsSdkKey,
                          s.ads.sdkKey)) {
        return e;
    }
    if (auto e = r.Secret(ads, "ads", "bannerUnitId", hex, IsHexUnitId, s.ads.bannerUnitId)) {
        return e;
    }
    if (auto e = r.Secret(ads, "ads", "interstitialUnitId", hex, IsHexUnitId,
                          s.ads.interstitialUnitId)) {
        return e;
    }
    if (auto e = r.Secret(ads, "ads", "rewardedUnitId", hex, IsHexUnitId, s.ads.rewardedUnitId)) {
        return e;
    }
    if (auto e = r.Secret(ads, "ads", "appOpenUnitId", "38 printable characters without spaces",
                          IsAppOpenUnitId, s.ads.appOpenUnitId)) {
        return e;
    }

    // An absent section keeps its defaults. A section that is present must be an object with known
    // keys, though each key in it may be left out.
    if (j.contains("adProviders")) {
        const json& p = j["adProviders"];
        if (auto e = r.Keys(p, "adProviders", {"ready", "none"})) return e;
        if (p.contains("ready")) {
            const json& ready = p["ready"];
            const std::string at = "adProviders.ready";
            if (auto e = r.Keys(ready, at,
                                {"loadSeconds", "watchSeconds", "revenueMicros",
                                 "closeAfterSeconds", "videoSeconds"})) {
                return e;
            }
            if (auto e = r.Seconds(ready, at, "closeAfterSeconds", s.ready.closeAfterSeconds)) {
                return e;
            }
            if (auto e = r.Seconds(ready, at, "videoSeconds", s.ready.videoSeconds)) return e;
            if (auto e = r.Seconds(ready, at, "loadSeconds", s.ready.loadSeconds)) return e;
            if (auto e = r.Seconds(ready, at, "watchSeconds", s.ready.watchSeconds)) return e;
            if (ready.contains("revenueMicros")) {
                const json& v = ready["revenueMicros"];
                // The JSON library keeps 1500 and 1500.0 as different types, so 1500.0 is refused
                // even though it is whole.
                if (!v.is_number_integer() || v.get<int64_t>() < 0) {
                    return r.Fail(at + ".revenueMicros", "expected a whole number, 0 or more");
                }
                s.ready.revenueMicros = v.get<int64_t>();
            }
        }
        if (p.contains("none")) {
            if (auto e = r.Keys(p["none"], "adProviders.none", {"failSeconds"})) return e;
            if (auto e =
                    r.Seconds(p["none"], "adProviders.none", "failSeconds", s.none.failSeconds)) {
                return e;
            }
        }
    }

    if (j.contains("analytics")) {
        const json& a = j["analytics"];
        if (auto e = r.Keys(a, "analytics", {"dependencyStatus", "checkSeconds"})) return e;
        if (a.contains("dependencyStatus")) {
            // The type test must stay on the left: get<std::string>() throws on a value that is
            // not a string.
            if (!a["dependencyStatus"].is_string() ||
                !DependencyStatusFromName(a["dependencyStatus"].get<std::string>(),
                                          &s.analytics.dependencyStatus)) {
                return r.Fail("analytics.dependencyStatus",
                              "expected Available, UnavailableDisabled, UnavailableInvalid, "
                              "UnavailableMissing, UnavailablePermission, UnavailableUpdating, "
                              "UnavailableUpdaterequired or UnavailableOther");
            }
        }
        if (auto e = r.Seconds(a, "analytics", "checkSeconds", s.analytics.checkSeconds)) return e;
    }

    // Set outside the section, so the path below is built even when `remoteConfig` is absent.
    std::string server = "remote_config.json";
    if (j.contains("remoteConfig")) {
        const json& rc = j["remoteConfig"];
        const std::string at = "remoteConfig";
        if (auto e = r.Keys(rc, at, {"server", "fetchSeconds", "minimumFetchIntervalSeconds"})) {
            return e;
        }
        if (rc.contains("server")) {
            if (!rc["server"].is_string() || rc["server"].get<std::string>().empty()) {
                return r.Fail(at + ".server", "expected a file name");
            }
            server = rc["server"];
        }
        if (auto e = r.Seconds(rc, at, "fetchSeconds", s.remoteConfig.fetchSeconds)) return e;
        if (auto e = r.Seconds(rc, at, "minimumFetchIntervalSeconds",
                               s.remoteConfig.minimumFetchIntervalSeconds)) {
            return e;
        }
    }
    // With the assets folder "assets", "remote_config.json" becomes "assets/remote_config.json";
    // an absolute path is used as given.
    s.remoteConfig.server = fs::path(server).is_absolute() ? fs::path(server) : assetsDir / server;
    out = std::move(s);
    return std::nullopt;
}

std::optional<std::string> LoadSdkSettings(const fs::path& assetsDir,
                                           std::optional<SdkSettings>& out) {
    // Cleared first, so settings from an earlier load cannot survive a missing file or an error.
    out.reset();
    fs::path file = assetsDir / "sdk.json";
    std::error_code ec;
    // The error_code overload returns false where the other one would throw.
    if (!fs::exists(file, ec)) return std::nullopt;
    std::string problem;
    const std::optional<std::string> text = ReadFile(file, &problem);
    // A file that exists but cannot be read is an error, unlike one that is absent.
    if (!text) return file.string() + ": " + problem;
    SdkSettings settings;
    if (auto e = ParseSdkSettings(file.string(), *text, assetsDir, settings)) return e;
    out = std::move(settings);
    return std::nullopt;
}

}  // namespace vorla
