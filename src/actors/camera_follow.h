#pragma once
// The one follow camera. Before the run it sits rigidly at the start offset from the current
// seeker; once running it glides after the player's character with an offset that itself
// glides to the running offset, and never drops below the level's bottom line.
#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

class CameraFollow : public Component {
public:
    static CameraFollow* instance;

    Vec3 offsetStart;
    Vec3 offsetRun;
    Vec3 offset;
    bool IsClampBottom = false;
    float MinBottomZ = 0;
    bool IsChangeOffset = false;

    static void Describe(Fields<CameraFollow>& f) {
        f.Add("offsetStart", &CameraFollow::offsetStart);
        f.Add("offsetRun", &CameraFollow::offsetRun);
    }

    ~CameraFollow() override;
    void OnCreate() override;
    void Tick() override;
    void ChangeOffsetRun();
};

}  // namespace vorla
