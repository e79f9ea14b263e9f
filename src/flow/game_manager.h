#pragma once
// One match: the level map's choice and load, the tap to start, the ready countdown and the
// game timer, the end of the match and its win and lose sequences, the hide-mode revive, the
// voice timers, and the registry of living hiders with the actors' spawning. A new one comes
// with every visit to the main scene.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/sequence.h"
#include "core/template_ref.h"
#include "flow/flow_types.h"

namespace vorla {

class BaseEntity;
class Callables;

class GameManager : public Component {
public:
    static GameManager* instance;

    std::vector<Ref<BaseEntity>> m_EnemyInScene;
    std::vector<TemplateRef> m_SeekControllerTemplates;
    TemplateRef m_SeekBotTemplate;
    TemplateRef m_HideControllerTemplate;
    TemplateRef m_HideBotTemplate;
    Ref<SceneObject> m_SeekCache;
    Ref<SceneObject> m_HideCache;
    ControlType m_ControlType = ControlType::Seek;
    GameMode m_GameMode = GameMode::Default;
    float m_ReadyTime = 4.0f;
    float m_GameTime = 30.0f;
    bool m_IsUpdateReadyTime = false;
    bool IsRunGame = false;
    bool IsPause = false;
    bool IsControlDead = false;
    int TargetKill = 0;
    int KilledCount = 0;
    bool IsPlayEndCountdown = false;
    int GameLevel = 0;
    int MaxLevel = 30;
    int SeekSkinID = 0;

    static void Describe(Fields<GameManager>& f) {
        f.Add("m_SeekControllerTemplates", &GameManager::m_SeekControllerTemplates);
        f.Add("m_SeekBotTemplate", &GameManager::m_SeekBotTemplate);
        f.Add("m_HideControllerTemplate", &GameManager::m_HideControllerTemplate);
        f.Add("m_HideBotTemplate", &GameManager::m_HideBotTemplate);
    }

    ~GameManager() override;
    void OnCreate() override;
    void Tick() override;

    // The match.
    void LoadScene();
    void OnTapToStartLevel();
    void StartGame();
    void RunGame();
    bool IsGameRunning() const { return IsRunGame; }
    // The first levels are played in their own mode; from this one on the player chooses.
    static constexpr int kFirstLevelWithChoice = 5;
    bool LevelHasOwnSide() const { return GameLevel < kFirstLevelWithChoice; }
    bool IsHasTimePlay() const { return m_GameTime > 0; }
    void EndTime();
    void OnHideModeDead();
    void OnHideModeRevive();
    void OnHideModeCancleRevive();
    void StopMoveAll();
    void OnLoadMainScene();
    void PlaySoundVorla();
    void PlaySoundBramblet();

    // The registry and the actors.
    void RegisterEntity(BaseEntity* e);
    void UnRegisterEntity(BaseEntity* go);
    void RemoveControlWhenSwichtMode();
    void SpawnSeek(bool isControl, Vec3 pos);
    void SpawnHide(bool isControl, Vec3 pos);
    void OnUpdateSeekByUI();
    SceneObject* GetEntityController() const;
    Vec3 GetSeekPosition() const;

    // Every actor faces -z when it appears.
    static Quat SpawnRotation();

private:
    Sequence StartCountdown();
    Sequence EndCountdown();
    Sequence OnWin();
    Sequence OnLose(bool IsEnableRevive);
    // A new actor from a template, made fresh; null when the template is missing.
    SceneObject* CreateActor(const TemplateRef& tpl, Vec3 pos);
    void LogAnalytics(const std::string& eventName);
    // The side played, as the trace names it.
    const char* SideName() const;

    // The seeker bots this match made, in the order they appeared.
    std::vector<Ref<SceneObject>> seek_bots_;
};

// The match operations scripts may call, as "GameManager.X" and "LevelControl.X".
void RegisterFlowCalls(Callables& calls);

}  // namespace vorla
