/*
 * Runs a match from map choice to result. OnCreate loads a map beside the main scene, a tap or a
 * side choice leads through LevelControl to StartGame, and Tick then counts down the ready time,
 * calls RunGame and runs the match timer. A match ends through EndTime, the last catch in
 * UnRegisterEntity or the death of the player's hider, which start the OnWin or OnLose sequence.
 * IsRunGame, IsPause and IsControlDead are the shared state that tells these paths apart. Spawned
 * hiders enter m_EnemyInScene, and leaving it through UnRegisterEntity counts as a catch.
 */
#include "flow/game_manager.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/callables.h"
#include "core/engine.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/random.h"
#include "entity/base_entity.h"
#include "entity/match_trace.h"
#include "flow/level_control.h"
#include "flow/match_outlets.h"
#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"

namespace vorla {

GameManager* GameManager::instance = nullptr;

namespace {

// Every outlet call goes through here, so a match without HUD or sound plays on.
MatchOutlets& Outlets() {
    return MatchOutlets::Current();
}

// A level's event name ("level_complete_14"), in a buffer kept for the next match: with its
// number it is too long for a short string, and the frame that ends a match should not
// allocate for it.
const std::string& LevelEventName(std::string_view stem, int level) {
    // The returned reference points into one buffer per thread, so the next call on that thread
    // overwrites it; copy the name to keep it. Twelve characters hold even -2147483648, which
    // takes eleven, so the conversion cannot run out of room.
    thread_local std::string name;
    name.assign(stem);
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, level);
    name.append(digits, written.ptr);
    return name;
}

int StoredLevel() {
    return GameData::instance != nullptr ? GameData::instance->GetLevel() : 1;
}

// The index of the worn seeker look among `looks` of them. A stored id outside the catalogue
// falls back to the first look: a seek match without the player's seeker could only be lost.
int SeekLookInUse(size_t looks) {
    const int id = GameData::instance != nullptr ? GameData::instance->GetUseSkinVorlaID() : 1;
    // Ids count from 1 and indexes from 0: with five looks, id 3 gives index 2, while ids 0 and 9
    // give index 0. With no looks the result is still 0, so callers must check it against the
    // list's size.
    return id >= 1 && static_cast<size_t>(id) <= looks ? id - 1 : 0;
}

BaseEntity* EntityOf(SceneObject* o) {
    return o != nullptr ? o->GetComponent<BaseEntity>() : nullptr;
}

}  // namespace

Quat GameManager::SpawnRotation() {
    // Half a turn about the vertical: the camera looks at the map from that side.
    constexpr float kTowardCamera = 3.1415927f;
    return Quat::EulerRad(Vec3(0, kTowardCamera, 0));
}

GameManager::~GameManager() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnCreate() {
    m_EnemyInScene.clear();
    instance = this;
    m_GameMode = GameMode::Default;
    // The home view shows the whole map, whichever side comes next.
    Engine::Get().Service<Graphics>().SetHuntView(false);
    LoadScene();
}

void GameManager::LoadScene() {
    // GameLevel is the map played, not always the stored level: with 31 stored and MaxLevel 30 it
    // becomes a number from 5 to 29. Starting at 5 keeps the drawn map among those where the
    // player chooses a side.
    GameLevel = StoredLevel();
    // Past the last map every match draws one; the last map itself is never drawn.
    if (GameLevel > MaxLevel) GameLevel = Engine::Get().Rng().Range(5, MaxLevel);
    Engine::Get().LoadScene("Map " + std::to_string(GameLevel), LoadMode::Additive);
}

void GameManager::OnTapToStartLevel() {
    if (LevelHasOwnSide()) {
        if (LevelControl::instance != nullptr) LevelControl::instance->OnDefaultMode();
    } else {
        Outlets().OnShowPopupSelectMode();
    }
}

// Copies the level's target, time and side, then resets the match. The side must be in place
// before RemoveControlWhenSwichtMode, which uses it to decide which player actor goes. IsRunGame
// is false from here until Tick has used up the ready time, so the match timer waits. Without a
// level the copied fields keep the values they had.
void GameManager::StartGame() {
    if (LevelControl* level = LevelControl::instance) {
        TargetKill = level->TargetKill;
        m_GameTime = static_cast<float>(level->GetLevelTime());
        m_ControlType = level->ControlType;
    }
    RemoveControlWhenSwichtMode();
    KilledCount = 0;
    IsPause = false;
    m_IsUpdateReadyTime = true;
    IsRunGame = false;
    IsPlayEndCountdown = false;
    if (m_ControlType == ControlType::Hide) Outlets().ChangeOffsetRun();
    // Seek mode is a hunt: the player sees only what the cone lights.
    Engine::Get().Service<Graphics>().SetHuntView(m_ControlType == ControlType::Seek);
    Outlets().ShowPanelInGame();
    Outlets().UpdateGameTime(static_cast<float>(static_cast<int>(m_GameTime)));
    Outlets().UpdateHideIcons(KilledCount, TargetKill);
    StartSequence(StartCountdown());
    TraceMatchStart(GameLevel, SideName(), m_GameTime);
    LogAnalytics(LevelEventName("level_start_", GameLevel));
}

void GameManager::Tick() {
    const float dt = Engine::Get().DeltaTime();
    if (m_IsUpdateReadyTime) {
        if (m_ReadyTime >= 0) {
            m_ReadyTime -= dt;
            bool isHideMode = m_GameMode == GameMode::Default && m_ControlType == ControlType::Hide;
            Outlets().UpdateReadyTime(isHideMode, static_cast<int>(m_ReadyTime));
        } else {
            m_IsUpdateReadyTime = false;
            m_ReadyTime = 0;
            Outlets().StopUpdateReadyTime();
            if (m_ControlType == ControlType::Seek) Outlets().ChangeOffsetRun();
            RunGame();
        }
    }
    if (IsRunGame && !IsPause) {
        if (m_GameTime < 0) {
            IsRunGame = false;
            EndTime();
            return;
        }
        m_GameTime -= dt;
        // Truncated and raised by one, so 29.98 reads 30 and 0.4 reads 1. A timer just below zero
        // still reads 1; EndTime puts up the 0 on the next unpaused frame.
        Outlets().UpdateGameTime(static_cast<float>(static_cast<int>(m_GameTime) + 1));
        if (m_GameTime <= 5 && !IsPlayEndCountdown) {
            IsPlayEndCountdown = true;
            StartSequence(EndCountdown());
        }
    }
    if (Engine::Get().GetInput().KeyDown(Key::Space)) OnLoadMainScene();
}

// Integer ranges leave out their upper bound, so the first voice starts after 5 or 6 seconds and
// repeats every 5 or 6, while the second repeats every 2 or 3. The strings given to
// InvokeRepeating are the keys OnWin and OnLose cancel by, so they must match.
void GameManager::RunGame() {
    Random& rng = Engine::Get().Rng();
    const int vorlaDelay = rng.Range(5, 7);
    const int vorlaInterval = rng.Range(5, 7);
    InvokeRepeating("PlaySoundVorla", vorlaDelay, vorlaInterval, [this] { PlaySoundVorla(); });
    const float brambletDelay = rng.Range(1.0f, 3.0f);
    const int brambletInterval = rng.Range(2, 4);
    InvokeRepeating("PlaySoundBramblet", brambletDelay, brambletInterval,
                    [this] { PlaySoundBramblet(); });
    IsRunGame = true;
    Outlets().PlayMusicGame();
}

void GameManager::EndTime() {
    Outlets().UpdateGameTime(0);
    if (m_ControlType == ControlType::Seek || IsControlDead) {
        StartSequence(OnLose(false));
    } else {
        StartSequence(OnWin());
    }
}

Sequence GameManager::OnWin() {
    CancelInvoke("PlaySoundVorla");
    CancelInvoke("PlaySoundBramblet");
    StopMoveAll();
    // The level is raised before the wait, so progress does not depend on the rest of the sequence
    // being reached. It is no longer raised once past MaxLevel, the range where LoadScene draws a
    // map at random.
    if (GameData::instance != nullptr && GameData::instance->GetLevel() <= MaxLevel) {
        GameData::instance->IncreaseLevel();
    }
    IsRunGame = false;
    if (BaseEntity* controlled = EntityOf(GetEntityController())) controlled->OnWin();
    co_await WaitSeconds(2);
    Outlets().StopMusicGame();
    Outlets().PlaySoundWin();
    Outlets().OnShowPopupWin();
    TraceMatchEnd(GameLevel, SideName(), true, false, m_GameTime);
    LogAnalytics(LevelEventName("level_complete_", GameLevel - 1));
}

// Leaves IsRunGame alone, unlike OnWin: after a death the match may go on through a revive, and
// IsPause holds the timer meanwhile. When time has run out, Tick has already cleared the flag.
Sequence GameManager::OnLose(bool IsEnableRevive) {
    CancelInvoke("PlaySoundVorla");
    CancelInvoke("PlaySoundBramblet");
    StopMoveAll();
    if (BaseEntity* controlled = EntityOf(GetEntityController())) controlled->OnLose();
    co_await WaitSeconds(1);
    // With a revive on offer the music plays on.
    if (!IsEnableRevive) Outlets().StopMusicGame();
    Outlets().PlaySoundLose();
    Outlets().OnShowPopupLose(IsEnableRevive);
    TraceMatchEnd(GameLevel, SideName(), false, IsEnableRevive, m_GameTime);
    LogAnalytics(LevelEventName("level_fail_", GameLevel));
}

// Pausing freezes the match timer, while IsControlDead silences the end beeps and makes EndTime
// choose a loss. OnHideModeRevive clears both flags; OnHideModeCancleRevive clears only the pause.
void GameManager::OnHideModeDead() {
    IsPause = true;
    IsControlDead = true;
    StartSequence(OnLose(true));
}

void GameManager::OnHideModeRevive() {
    if (m_ControlType != ControlType::Hide) return;
    Outlets().ShowJoystick();
    IsPause = false;
    IsControlDead = false;
    if (SceneObject* hider = m_HideCache.get()) {
        BaseEntity* entity = EntityOf(hider);
        if (entity != nullptr) entity->OnRevive();
        Outlets().OnRevive(*hider);
        RegisterEntity(entity);
    }
}

// IsControlDead must stay true here: with the side on Hide, EndTime would otherwise take the spent
// timer for a survival and start OnWin.
void GameManager::OnHideModeCancleRevive() {
    // The timer steps below zero next frame and ends the match as lost the frame after.
    m_GameTime = 0;
    IsPause = false;
}

Sequence GameManager::StartCountdown() {
    Outlets().PlaySoundStartCountdown(0);
    co_await WaitSeconds(1);
    Outlets().PlaySoundStartCountdown(1);
    co_await WaitSeconds(1);
    Outlets().PlaySoundStartCountdown(2);
    co_await WaitSeconds(1);
    Outlets().PlaySoundStartCountdown(3);
}

// Started when 5 seconds or less remain: from 4.99 it beeps at about 4.99, 3.99, 2.99, 1.99 and
// 0.99, five times, then finds the timer below zero and ends.
Sequence GameManager::EndCountdown() {
    // Tested before each beep, so an ended match or a dead player hider silences it.
    while (m_GameTime > 0 && IsRunGame && !IsControlDead) {
        Outlets().PlaySoundEndCountdown();
        co_await WaitSeconds(1);
    }
}

// The callback returns false for every component, so the search never stops early and works as a
// walk over all of them. The actors are gathered first and held by Ref, so that should one
// OnStopMove destroy another actor, the test in the second loop skips it.
void GameManager::StopMoveAll() {
    std::vector<Ref<BaseEntity>> actors;
    actors.reserve(64);  // one allocation at the end of a match, not one per doubling
    Engine::Get().FindFirstMatching(
        [&actors](Component& c) {
            if (auto* e = dynamic_cast<BaseEntity*>(&c); e != nullptr && e->enabled) {
                actors.emplace_back(e);
            }
            return false;
        },
        /*includeInactive=*/false);
    for (const auto& e : actors) {
        if (e) e->OnStopMove();
    }
}

void GameManager::OnLoadMainScene() {
    if (AdsController::instance != nullptr) AdsController::instance->ShowInterstitial(false);
    Engine::Get().LoadScene("Loading", LoadMode::Replace);
}

void GameManager::PlaySoundVorla() {
    Outlets().PlaySoundVorlaVoice();
}

void GameManager::PlaySoundBramblet() {
    Outlets().PlaySoundBrambletVoice();
}

void GameManager::RegisterEntity(BaseEntity* e) {
    if (e == nullptr) return;
    bool present = std::any_of(m_EnemyInScene.begin(), m_EnemyInScene.end(),
                               [e](const Ref<BaseEntity>& r) { return r.get() == e; });
    if (!present) m_EnemyInScene.emplace_back(e);
}

// Leaving the registry here is what counts as a catch, on either side, but only seek mode can win
// by it. With TargetKill 3, the third removal starts OnWin. An actor not in the list returns
// early, so a repeated call does not count twice.
void GameManager::UnRegisterEntity(BaseEntity* go) {
    if (go == nullptr) return;
    auto it = std::find_if(m_EnemyInScene.begin(), m_EnemyInScene.end(),
                           [go](const Ref<BaseEntity>& r) { return r.get() == go; });
    if (it == m_EnemyInScene.end()) return;
    m_EnemyInScene.erase(it);
    ++KilledCount;
    Outlets().UpdateHideIcons(KilledCount, TargetKill);
    // The win sequence clears IsRunGame at once, so a second catch this frame wins nothing.
    if (m_ControlType == ControlType::Seek && KilledCount >= TargetKill && IsRunGame) {
        StartSequence(OnWin());
    }
}

void GameManager::RemoveControlWhenSwichtMode() {
    if (m_ControlType == ControlType::Seek) {
        SceneObject* hider = m_HideCache.get();
        if (hider == nullptr) return;
        BaseEntity* entity = EntityOf(hider);
        // Erased directly rather than through UnRegisterEntity, which would count the removed
        // hider as a catch.
        std::erase_if(m_EnemyInScene,
                      [entity](const Ref<BaseEntity>& r) { return entity && r.get() == entity; });
        Engine::Get().Destroy(hider);
    } else {
        Engine::Get().Destroy(m_SeekCache.get());
        m_SeekCache = nullptr;
        // The first seeker bot still alive stands in, so GetSeekPosition has a seeker to follow.
        // LevelControl must therefore spawn the bots before it calls StartGame.
        for (const auto& bot : seek_bots_) {
            if (bot) {
                m_SeekCache = bot;
                break;
            }
        }
    }
}

SceneObject* GameManager::CreateActor(const TemplateRef& tpl, Vec3 pos) {
    if (tpl.Empty()) return nullptr;
    SceneObject* o = Engine::Get().Instantiate(tpl, pos, SpawnRotation());
    if (BaseEntity* e = EntityOf(o)) e->InitEntity();
    return o;
}

void GameManager::SpawnSeek(bool isControl, Vec3 pos) {
    SeekSkinID = SeekLookInUse(m_SeekControllerTemplates.size());
    if (isControl) {
        const bool known = static_cast<size_t>(SeekSkinID) < m_SeekControllerTemplates.size();
        SceneObject* o =
            CreateActor(known ? m_SeekControllerTemplates[SeekSkinID] : TemplateRef{}, pos);
        if (o != nullptr) m_SeekCache = o;
    } else if (SceneObject* o = CreateActor(m_SeekBotTemplate, pos)) {
        seek_bots_.emplace_back(o);
    }
}

void GameManager::SpawnHide(bool isControl, Vec3 pos) {
    SceneObject* o = CreateActor(isControl ? m_HideControllerTemplate : m_HideBotTemplate, pos);
    if (o == nullptr) return;
    RegisterEntity(EntityOf(o));
    if (isControl) m_HideCache = o;
}

void GameManager::OnUpdateSeekByUI() {
    const int skin = SeekLookInUse(m_SeekControllerTemplates.size());
    if (skin != SeekSkinID) {
        SeekSkinID = skin;
        const bool known = static_cast<size_t>(skin) < m_SeekControllerTemplates.size();
        SceneObject* old = m_SeekCache.get();
        Vec3 at = old != nullptr ? old->Position() : Vec3::Zero();
        SceneObject* o = CreateActor(known ? m_SeekControllerTemplates[skin] : TemplateRef{}, at);
        // Without a new look the old seeker stays rather than leaving none.
        if (o != nullptr) {
            Engine::Get().Destroy(old);
            m_SeekCache = o;
        }
    }
    if (SceneObject* hider = m_HideCache.get()) Outlets().LoadSkinPref(*hider);
}

SceneObject* GameManager::GetEntityController() const {
    return m_ControlType == ControlType::Hide ? m_HideCache.get() : m_SeekCache.get();
}

Vec3 GameManager::GetSeekPosition() const {
    SceneObject* seeker = m_SeekCache.get();
    return seeker != nullptr ? seeker->Position() : Vec3::Zero();
}

const char* GameManager::SideName() const {
    return m_ControlType == ControlType::Hide ? "hide" : "seek";
}

void GameManager::LogAnalytics(const std::string& eventName) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance()) {
        analytics->LogAnalyticsEvent(eventName);
    }
}

// Each callable stores only a method pointer and looks up the instance when called, so one
// registration serves later managers and levels too. It returns false when nothing live is there
// to act; the IsDestroyed test covers an object already marked destroyed whose destructor has not
// yet cleared the pointer.
void RegisterFlowCalls(Callables& calls) {
    auto game = [](void (GameManager::*op)()) {
        return [op] {
            GameManager* gm = GameManager::instance;
            if (gm == nullptr || gm->Object().IsDestroyed()) return false;
            (gm->*op)();
            return true;
        };
    };
    auto level = [](void (LevelControl::*op)()) {
        return [op] {
            LevelControl* lc = LevelControl::instance;
            if (lc == nullptr || lc->Object().IsDestroyed()) return false;
            (lc->*op)();
            return true;
        };
    };
    calls.Register("GameManager.OnTapToStartLevel", game(&GameManager::OnTapToStartLevel));
    calls.Register("GameManager.StartGame", game(&GameManager::StartGame));
    calls.Register("GameManager.OnHideModeDead", game(&GameManager::OnHideModeDead));
    calls.Register("GameManager.OnHideModeRevive", game(&GameManager::OnHideModeRevive));
    calls.Register("GameManager.OnHideModeCancleRevive",
                   game(&GameManager::OnHideModeCancleRevive));
    calls.Register("GameManager.OnLoadMainScene", game(&GameManager::OnLoadMainScene));
    calls.Register("GameManager.OnUpdateSeekByUI", game(&GameManager::OnUpdateSeekByUI));
    calls.Register("LevelControl.OnDefaultMode", level(&LevelControl::OnDefaultMode));
    calls.Register("LevelControl.OnChangeSeekMode", level(&LevelControl::OnChangeSeekMode));
    calls.Register("LevelControl.OnChangeHideMode", level(&LevelControl::OnChangeHideMode));
}

}  // namespace vorla
