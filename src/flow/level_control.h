#pragma once
// One level map's own settings and its spawn points. Published while its map is loaded.
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "flow/flow_types.h"

namespace vorla {

class Spawner;

class LevelControl : public Component {
public:
    static LevelControl* instance;

    bool IsClampBottom = false;
    float BottomZ = 0;
    ::vorla::ControlType ControlType = ::vorla::ControlType::Seek;
    int TargetKill = 0;
    int LevelTime = 30;
    bool IsFixTime = false;
    std::vector<Ref<Spawner>> spawners;

    static void Describe(Fields<LevelControl>& f) {
        f.Add("IsClampBottom", &LevelControl::IsClampBottom);
        f.Add("BottomZ", &LevelControl::BottomZ);
        f.Add("ControlType", &LevelControl::ControlType);
        f.Add("TargetKill", &LevelControl::TargetKill);
        f.Add("LevelTime", &LevelControl::LevelTime);
        f.Add("IsFixTime", &LevelControl::IsFixTime);
    }

    // The match length a fixed-time level gets for a side: ten seconds a hider less five
    // when seeking, five a hider when hiding.
    static int FixedTime(::vorla::ControlType side, int targetKill);

    ~LevelControl() override;
    void OnCreate() override;

    int GetLevelTime();
    void OnDefaultSpawn();
    void OnDefaultMode();
    void OnChangeSeekMode();
    void OnChangeHideMode();
};

}  // namespace vorla
