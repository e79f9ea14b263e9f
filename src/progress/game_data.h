#pragma once
// The player's progress between launches: level, gold, keys, skins owned and worn, videos
// watched toward skins, the daily allowances, the sound and music switches and the rating.
// Every getter reads the preference store and every change writes it at once; nothing of
// the store is kept here, so whoever else writes a key is seen at the next read. Without a
// store every getter gives its default and changes go nowhere.
//
// The first GameData becomes `instance` and lives across scene loads; a later one destroys
// its object, though not before it ran the daily check.
#include <vector>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class GameData : public Component {
public:
    static GameData* instance;

    // The skin catalogue: entry n-1 belongs to skin id n.
    std::vector<int> GoldPrice_Hat{1000, 1200, 1200, 1400, 1400, 1600, 1600, 1800, 2000, 2000};
    std::vector<int> GoldPrice_Body{1000, 1000, 1000, 1000, 1400, 1400, 1600,
                                    1600, 1800, 1800, 2000, 2000, 2000};
    std::vector<int> GoldPrice_Vorla{3000, 3000, 3500, 3500};
    // The eighth hat asks for 2 videos, fewer than both its neighbours; players know it so.
    std::vector<int> VideoRequire_Hat{1, 1, 2, 2, 2, 2, 3, 2, 3, 3};
    std::vector<int> VideoRequire_Body{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3};
    std::vector<int> VideoRequire_Vorla{5, 5, 6, 6};
    // Video-paid wheel spins per day; video-paid keys per day, and the most keys one holds.
    int AdsSpinMax = 5;
    int AdsBoxMax = 3;

    static void Describe(Fields<GameData>& f);
    ~GameData() override;
    void OnCreate() override;

    int GetLevel() const;
    void SetLevel(int lv);
    void IncreaseLevel();
    int GetGold() const;
    void AddGold(int amount);
    // Never below 0; callers check the balance first.
    void ConsumeGold(int amount);

    // Keys held stay within 0 .. AdsBoxMax: a key found at the cap is lost.
    int GetBoxKey() const;
    void IncreaseBoxKey();
    void ConsumeBoxKey();
    // The two allowances are not clamped: their callers only spend while above 0.
    int GetAdsBoxAvaiable() const;
    void ConsumeAdsBoxAvaiable();
    int GetAdsSpinAvaiable() const;
    void ConsumeAdsSpinAvaiable();
    bool IsFreeSpin() const;
    void SaveFreeSpin(int status);

    bool IsSoundOn() const;
    void ChangeSoundState();
    bool IsMusicOn() const;
    void ChangeMusicState();
    bool IsRateGame() const;
    void SaveRateGame();

    // Owning and wearing are apart: marking owned wears nothing, wearing checks nothing.
    bool IsUnlockSkinHat(int SkinID) const;
    bool IsUnlockSkinBody(int SkinID) const;
    bool IsUnlockSkinVorla(int SkinID) const;
    void UnlockSkinHat(int SkinID);
    void UnlockSkinBody(int SkinID);
    void UnlockSkinVorla(int SkinID);
    int GetSkinHatVideoWatched(int SkinID) const;
    int GetSkinBodyVideoWatched(int SkinID) const;
    int GetSkinVorlaVideoWatched(int SkinID) const;
    void IncreaseSkinHatVideoWatched(int SkinID);
    void IncreaseSkinBodyVideoWatched(int SkinID);
    void IncreaseSkinVorlaVideoWatched(int SkinID);
    // 0 is no hat; bodies and seeker looks are always worn.
    int GetUseSkinHatID() const;
    int GetUseSkinBodyID() const;
    int GetUseSkinVorlaID() const;
    void UseSkinHat(int SkinID);
    void UseSkinBody(int SkinID);
    void UseSkinVorla(int SkinID);

private:
    void ResetAdsSpinAvaiable();
    void ResetAdsBoxAvaiable();
    // Fills the allowances and the free spin again on the first launch of a day of the month.
    void CheckDayOfMonth();

    int DayOfMonth = -1;
};

}  // namespace vorla
