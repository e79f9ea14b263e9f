#pragma once
// Sits on pooled effect items and sends each one back to its pool two seconds after every
// spawn.
#include <string>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class AutoDestroy : public Component {
public:
    static void Describe(Fields<AutoDestroy>& f) { f.Add("PoolName", &AutoDestroy::PoolName); }

    std::string PoolName = "Effect";

    void OnActivated() override;
    void OnDespawn();
};

}  // namespace vorla
