// assets/sdk.json: the shipped file is valid, and a bad one is refused with its place and
// without ever quoting a key or unit id.
#include "host/sdk/sdk_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/sdk/sdk_fixture.h"

namespace vorla {
namespace {

TEST(SdkSettings, TheShippedFileHoldsKeyAndIdsOfTheIssuedForms) {
    SdkSettings s = testing::ShippedSdkSettings();
    EXPECT_EQ(s.ads.sdkKey.size(), 86u);
    // These three ids share one length; the app-open id below has another.
    for (const auto* id : {&s.ads.bannerUnitId, &s.ads.interstitialUnitId, &s.ads.rewardedUnitId}) {
        EXPECT_EQ(id->size(), 16u);
    }
    EXPECT_EQ(s.ads.appOpenUnitId.size(), 38u);
    // The server path comes out joined to the assets folder, not as a bare file name.
    EXPECT_EQ(s.remoteConfig.server,
              std::filesystem::path(VORLA_ASSETS_DIR) / "remote_config.json");
}

TEST(SdkSettings, AFolderWithoutTheFileRunsWithoutServices) {
    // Starts with a value, so the check below shows that loading clears it. A missing file is no
    // error, only an empty result.
    std::optional<SdkSettings> s = SdkSettings{};
    EXPECT_FALSE(LoadSdkSettings("/no/such/folder", s));
    EXPECT_FALSE(s.has_value());
}

TEST(SdkSettings, BadFilesNameThePlaceAndNeverQuoteSecrets) {
    // One repeated letter, so even a partly quoted key shows up as a run of k.
    const std::string key(86, 'k');
    const nlohmann::json good = {{"ads",
                                  {{"sdkKey", key},
                                   {"bannerUnitId", "0123456789abcdef"},
                                   {"interstitialUnitId", "0123456789abcdef"},
                                   {"rewardedUnitId", "0123456789abcdef"},
                                   {"appOpenUnitId", std::string(38, 'a')}}}};
    SdkSettings ok;
    // The unchanged settings must parse first; otherwise a case below could fail for a reason
    // other than its own change. They have no remoteConfig section, so the server file falls back
    // to remote_config.json in the folder passed in.
    ASSERT_FALSE(ParseSdkSettings("sdk.json", good.dump(), "/a", ok));
    EXPECT_EQ(ok.remoteConfig.server, std::filesystem::path("/a/remote_config.json"));

    struct Case {
        std::string text;
        std::string where;
    };
    // Changes one value in a copy of the good settings. Assigning through a JSON pointer creates
    // the objects missing on the way, as with /adProviders/ready/loadSeconds.
    auto with = [&](const std::string& path, const nlohmann::json& value) {
        nlohmann::json j = good;
        j[nlohmann::json::json_pointer(path)] = value;
        return j.dump();
    };
    // 85 letters and a "!" make the right length of 86, so only the character check can refuse it.
    // The banner id ending in g and the app-open id ending in a space work the same way.
    const std::string secretish = std::string(85, 'k') + "!";
    const std::vector<Case> cases = {
        {"{\"ads\": {\"sdkKey\": \"" + key + "\" \"x\"}}", "sdk.json: 1:"},
        {"[]", "sdk.json: (top): expected an object"},
        {R"({"adProviders": {}})", "sdk.json: ads: missing"},
        {with("/ads/sdkKey", secretish), "sdk.json: ads.sdkKey: expected 86"},
        {with("/ads/bannerUnitId", "0123456789abcdeg"), "sdk.json: ads.bannerUnitId: expected 16"},
        {with("/ads/rewardedUnitId", 12), "sdk.json: ads.rewardedUnitId: expected 16"},
        {with("/ads/appOpenUnitId", std::string(37, 'a') + " "), "sdk.json: ads.appOpenUnitId"},
        {with("/ads/extra", "x"), "sdk.json: ads.extra: unknown setting"},
        {with("/adProviders/ready/loadSeconds", -1), "sdk.json: adProviders.ready.loadSeconds"},
        {with("/analytics/dependencyStatus", "Broken"), "sdk.json: analytics.dependencyStatus"},
        {with("/remoteConfig/server", ""), "sdk.json: remoteConfig.server"},
    };
    for (const auto& c : cases) {
        SdkSettings out;
        auto error = ParseSdkSettings("sdk.json", c.text, "/a", out);
        ASSERT_TRUE(error) << c.text;
        // rfind from position 0 matches only at the very start, so the message must open with the
        // place.
        EXPECT_EQ(error->rfind(c.where, 0), 0u) << *error;
        EXPECT_EQ(error->find("kkkkkkkk"), std::string::npos) << *error;
        // These 15 characters are common to the good id and the bad one, so quoting either is
        // caught.
        EXPECT_EQ(error->find("0123456789abcde"), std::string::npos) << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
    }
}

}  // namespace
}  // namespace vorla
