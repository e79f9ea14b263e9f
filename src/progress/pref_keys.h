#pragma once
// Every key the game keeps progress under. Their texts are part of the player's saved data:
// changing one loses that value for every player, so they stay exactly as they are, odd
// spellings included. A per-item key is its prefix followed at once by the decimal digits.
#include <string>
#include <string_view>

namespace vorla::pref_keys {

inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view Gold = "GoldValue";
inline constexpr std::string_view BoxKey = "BoxKey";
inline constexpr std::string_view AdsBoxAvaiable = "AdsBoxAvaiable";
inline constexpr std::string_view AdsSpinAvaiable = "AdsSpinAvaiable";
inline constexpr std::string_view FreeSpin = "FreeSpin";
inline constexpr std::string_view DayOfMonth = "DayOfMonth";
inline constexpr std::string_view RateGame = "RateGame";
inline constexpr std::string_view SoundState = "SoundState";
inline constexpr std::string_view MusicState = "MusicState";
inline constexpr std::string_view UsingSkinHat = "UsingSkin_Hat";
inline constexpr std::string_view UsingSkinBody = "UsingSkin_Body";
inline constexpr std::string_view UsingSkinVorla = "UsingSkin_Vorla";
// Read and written by the win popup, with no GameData operation: 0 to 4.
inline constexpr std::string_view WinCount = "WinCount";

inline constexpr std::string_view UnlockSkinHatPrefix = "IsUnlockSkin_Hat_";
inline constexpr std::string_view UnlockSkinBodyPrefix = "IsUnlockSkin_Body_";
inline constexpr std::string_view UnlockSkinVorlaPrefix = "IsUnlockSkin_Vorla_";
inline constexpr std::string_view VideoWatchedHatPrefix = "VideoWatched_Hat_";
inline constexpr std::string_view VideoWatchedBodyPrefix = "VideoWatched_Body_";
inline constexpr std::string_view VideoWatchedVorlaPrefix = "VideoWatched_Vorla_";
// Read and written by the UI manager: 1 once the rate prompt was offered at that level.
inline constexpr std::string_view ShowRateInLevelPrefix = "ShowRateInLevel";

inline std::string WithNumber(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}
inline std::string ShowRateInLevel(int level) {
    return WithNumber(ShowRateInLevelPrefix, level);
}

}  // namespace vorla::pref_keys
