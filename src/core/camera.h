#pragma once
// The view the renderer draws: the camera's scene object gives position and rotation, and the
// camera looks along the object's +z. The first active camera is the one drawn.
#include <string>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class Camera : public Component {
public:
    // Vertical field of view in degrees. Wider windows see more at the sides, taller ones
    // keep this angle, so the reference view of a phone held upright is never cut.
    float fieldOfView = 50.0f;
    float nearClip = 0.3f;
    float farClip = 200.0f;
    // When set, the camera draws into the picture of this sprite name (a shop's turning
    // model) instead of the screen, and never becomes the screen's view.
    std::string targetSprite;

    static void Describe(Fields<Camera>& f) {
        f.Add("FieldOfView", &Camera::fieldOfView);
        f.Add("NearClip", &Camera::nearClip);
        f.Add("FarClip", &Camera::farClip);
        f.Add("TargetSprite", &Camera::targetSprite);
    }
};

}  // namespace vorla
