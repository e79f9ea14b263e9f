/*
 * Keeps the player's level, gold, keys, allowances, settings and looks in the Prefs service.
 * Getters read the store on each call and changes are written straight to it, so no copy of these
 * values here can go stale. The first object created becomes the shared instance and survives
 * scene loads, and later ones destroy themselves. OnCreate also compares the stored day with the
 * clock and refills the allowances when it differs, so AdsSpinMax and AdsBoxMax must hold their
 * values by then.
 */
#include "progress/game_data.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

#include "core/clock.h"
#include "core/engine.h"
#include "core/prefs.h"
#include "progress/pref_keys.h"

namespace vorla {

namespace keys = pref_keys;

// Null until the first OnCreate and again once that object is destroyed.
GameData* GameData::instance = nullptr;

namespace {

int Read(std::string_view key, int absent) {
    return Engine::Get().Service<Prefs>().GetInt(key, absent);
}

// A numbered key made on the stack for a read: the shop and the win popup read one for every
// look they show, and with its number the key is past a string's inline room.
int ReadNumbered(std::string_view prefix, int number, int absent) {
    // Must spell the same key as keys::WithNumber, which the writers use, or a stored value would
    // not be found.
    char key[64];
    // The longest int, -2147483648, takes 11 characters, so 12 leaves one spare. Prefixes up to 52
    // characters use the buffer and longer ones build a string.
    if (prefix.size() + 12 > sizeof key) return Read(keys::WithNumber(prefix, number), absent);
    std::copy(prefix.begin(), prefix.end(), key);
    const auto end = std::to_chars(key + prefix.size(), key + sizeof key, number).ptr;
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return Read(std::string_view(key, static_cast<size_t>(end - key)), absent);
}

void Write(std::string_view key, int value) {
    Engine::Get().Service<Prefs>().SetInt(key, value);
}

// Sums stop at the ends of int: a counter that wrapped would turn a rich player poor.
int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

void GameData::Describe(Fields<GameData>& f) {
    // Only prices and limits are described; the player's own counts live in the store.
    f.Add("GoldPrice_Hat", &GameData::GoldPrice_Hat);
    f.Add("GoldPrice_Body", &GameData::GoldPrice_Body);
    f.Add("GoldPrice_Vorla", &GameData::GoldPrice_Vorla);
    f.Add("VideoRequire_Hat", &GameData::VideoRequire_Hat);
    f.Add("VideoRequire_Body", &GameData::VideoRequire_Body);
    f.Add("VideoRequire_Vorla", &GameData::VideoRequire_Vorla);
    f.Add("AdsSpinMax", &GameData::AdsSpinMax);
    f.Add("AdsBoxMax", &GameData::AdsBoxMax);
}

GameData::~GameData() {
    // A duplicate being destroyed must not clear the pointer to the object that is still in
    // charge.
    if (instance == this) instance = nullptr;
}

void GameData::OnCreate() {
    if (instance == nullptr) {
        instance = this;
        Engine::Get().KeepAcrossLoads(&Object());
        // On every launch, so that the starting looks are owned whatever the store held.
        UnlockSkinBody(1);
        UnlockSkinVorla(1);
    } else {
        Engine::Get().Destroy(&Object());
    }
    // Both branches come here, so a duplicate checks the day too, and Destroy must leave the
    // object alive until this returns.
    CheckDayOfMonth();
}

void GameData::CheckDayOfMonth() {
    // No calendar day is -1, so a store without a day goes on to fill the allowances.
    DayOfMonth = Read(keys::DayOfMonth, -1);
    // Only the day's number counts: the 5th of two months in a row with no launch between
    // is the same day to the allowances.
    int today = Engine::Get().GetClock().LocalDate().day;
    if (DayOfMonth == today) return;
    Write(keys::DayOfMonth, today);
    ResetAdsSpinAvaiable();
    ResetAdsBoxAvaiable();
    // Zero marks the free spin as still to be had.
    SaveFreeSpin(0);
}

int GameData::GetLevel() const {
    // Levels start at 1. The debug panel can store anything, and a level below 1 names no
    // map: the player could never win a match to move on from it.
    return std::max(1, Read(keys::Level, 1));
}
void GameData::SetLevel(int lv) {
    Write(keys::Level, lv);
}
void GameData::IncreaseLevel() {
    // Counts from the corrected level: a stored -5 reads as 1 and becomes 2.
    Write(keys::Level, Saturate(int64_t{GetLevel()} + 1));
}
int GameData::GetGold() const {
    return Read(keys::Gold, 0);
}
void GameData::AddGold(int amount) {
    // The sum is made in 64 bits before it is cut to int: 2147483000 plus 1000 stores 2147483647.
    Write(keys::Gold, Saturate(int64_t{GetGold()} + amount));
}
void GameData::ConsumeGold(int amount) {
    // Stops at zero and does not tell the caller: taking 50 from 30 leaves 0, so whether the price
    // can be paid must be checked beforehand.
    Write(keys::Gold, Saturate(std::max<int64_t>(0, int64_t{GetGold()} - amount)));
}

int GameData::GetBoxKey() const {
    return Read(keys::BoxKey, 0);
}
void GameData::IncreaseBoxKey() {
    // Held between 0 and AdsBoxMax: with a limit of 3, a fourth key is lost.
    Write(keys::BoxKey, std::max(0, std::min(Saturate(int64_t{GetBoxKey()} + 1), AdsBoxMax)));
}
void GameData::ConsumeBoxKey() {
    // The upper limit holds here as well: 9 stored keys with a limit of 3 become 3, not 8.
    Write(keys::BoxKey, std::max(0, std::min(Saturate(int64_t{GetBoxKey()} - 1), AdsBoxMax)));
}
int GameData::GetAdsBoxAvaiable() const {
    // With nothing stored the full allowance is left.
    return Read(keys::AdsBoxAvaiable, AdsBoxMax);
}
void GameData::ConsumeAdsBoxAvaiable() {
    // Has no floor, so 0 becomes -1; test what is left with > 0 rather than != 0.
    Write(keys::AdsBoxAvaiable, Saturate(int64_t{GetAdsBoxAvaiable()} - 1));
}
int GameData::GetAdsSpinAvaiable() const {
    return Read(keys::AdsSpinAvaiable, AdsSpinMax);
}
void GameData::ConsumeAdsSpinAvaiable() {
    Write(keys::AdsSpinAvaiable, Saturate(int64_t{GetAdsSpinAvaiable()} - 1));
}
bool GameData::IsFreeSpin() const {
    // The flag is inverted: 0 or nothing stored means the spin is available, and any other value
    // that it is used up.
    return Read(keys::FreeSpin, 0) == 0;
}
void GameData::SaveFreeSpin(int status) {
    Write(keys::FreeSpin, status);
}
void GameData::ResetAdsSpinAvaiable() {
    Write(keys::AdsSpinAvaiable, AdsSpinMax);
}
void GameData::ResetAdsBoxAvaiable() {
    Write(keys::AdsBoxAvaiable, AdsBoxMax);
}

bool GameData::IsSoundOn() const {
    // Stored inverted like the free spin, so sound is on until it is first switched off.
    return Read(keys::SoundState, 0) == 0;
}
void GameData::ChangeSoundState() {
    // Any value other than 0 reads as off, so the toggle brings it back to 0.
    Write(keys::SoundState, IsSoundOn() ? 1 : 0);
}
bool GameData::IsMusicOn() const {
    return Read(keys::MusicState, 0) == 0;
}
void GameData::ChangeMusicState() {
    Write(keys::MusicState, IsMusicOn() ? 1 : 0);
}
bool GameData::IsRateGame() const {
    return Read(keys::RateGame, 0) == 1;
}
void GameData::SaveRateGame() {
    Write(keys::RateGame, 1);
}

bool GameData::IsUnlockSkinHat(int SkinID) const {
    // Exactly 1 means owned; any other stored number counts as locked.
    return ReadNumbered(keys::UnlockSkinHatPrefix, SkinID, 0) == 1;
}
bool GameData::IsUnlockSkinBody(int SkinID) const {
    return ReadNumbered(keys::UnlockSkinBodyPrefix, SkinID, 0) == 1;
}
bool GameData::IsUnlockSkinVorla(int SkinID) const {
    return ReadNumbered(keys::UnlockSkinVorlaPrefix, SkinID, 0) == 1;
}
void GameData::UnlockSkinHat(int SkinID) {
    // Records ownership only: no gold is taken and the look is not put on.
    Write(keys::WithNumber(keys::UnlockSkinHatPrefix, SkinID), 1);
}
void GameData::UnlockSkinBody(int SkinID) {
    Write(keys::WithNumber(keys::UnlockSkinBodyPrefix, SkinID), 1);
}
void GameData::UnlockSkinVorla(int SkinID) {
    Write(keys::WithNumber(keys::UnlockSkinVorlaPrefix, SkinID), 1);
}

int GameData::GetSkinHatVideoWatched(int SkinID) const {
    return ReadNumbered(keys::VideoWatchedHatPrefix, SkinID, 0);
}
int GameData::GetSkinBodyVideoWatched(int SkinID) const {
    return ReadNumbered(keys::VideoWatchedBodyPrefix, SkinID, 0);
}
int GameData::GetSkinVorlaVideoWatched(int SkinID) const {
    return ReadNumbered(keys::VideoWatchedVorlaPrefix, SkinID, 0);
}
void GameData::IncreaseSkinHatVideoWatched(int SkinID) {
    // Adds to the count and nothing more; reaching VideoRequire_Hat unlocks nothing here.
    Write(keys::WithNumber(keys::VideoWatchedHatPrefix, SkinID),
          Saturate(int64_t{GetSkinHatVideoWatched(SkinID)} + 1));
}
void GameData::IncreaseSkinBodyVideoWatched(int SkinID) {
    Write(keys::WithNumber(keys::VideoWatchedBodyPrefix, SkinID),
          Saturate(int64_t{GetSkinBodyVideoWatched(SkinID)} + 1));
}
void GameData::IncreaseSkinVorlaVideoWatched(int SkinID) {
    Write(keys::WithNumber(keys::VideoWatchedVorlaPrefix, SkinID),
          Saturate(int64_t{GetSkinVorlaVideoWatched(SkinID)} + 1));
}

int GameData::GetUseSkinHatID() const {
    // Hats default to 0, and OnCreate unlocks no hat, so ownership of this default cannot be taken
    // for granted.
    return Read(keys::UsingSkinHat, 0);
}
int GameData::GetUseSkinBodyID() const {
    // The default is the body OnCreate unlocks; the two numbers must change together.
    return Read(keys::UsingSkinBody, 1);
}
int GameData::GetUseSkinVorlaID() const {
    return Read(keys::UsingSkinVorla, 1);
}
void GameData::UseSkinHat(int SkinID) {
    // Ownership is not checked, so a locked number would be stored as readily as an owned one.
    Write(keys::UsingSkinHat, SkinID);
}
void GameData::UseSkinBody(int SkinID) {
    Write(keys::UsingSkinBody, SkinID);
}
void GameData::UseSkinVorla(int SkinID) {
    Write(keys::UsingSkinVorla, SkinID);
}

}  // namespace vorla
