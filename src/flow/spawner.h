#pragma once
// A spawn point of a map. Its world position is where its actor appears.
#include "core/component.h"
#include "core/fields.h"
#include "flow/flow_types.h"

namespace vorla {

class Spawner : public Component {
public:
    SpawnerType m_SpawnerType = SpawnerType::SeekControl;

    static void Describe(Fields<Spawner>& f) { f.Add("m_SpawnerType", &Spawner::m_SpawnerType); }

    void OnSpawn();
};

}  // namespace vorla
