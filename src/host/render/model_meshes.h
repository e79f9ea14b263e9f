#pragma once
// Puts the catalogue's models into the renderer's assets under the names content uses:
// "Seeker:NAME" and "Prop:NAME" whole, "Body:NAME" and "Head:NAME" for a hider (the head
// with the bones that hang from it, "Head:NAME@hat" without the tufts a hat would poke
// through, and a "hat" anchor where its hat sits), "Hat:NAME" for a hat. Each mesh is its
// model at rest in the model's own space. Also defines the materials the templates name.
#include "host/models/catalogue.h"
#include "host/render/character_pose.h"
#include "host/render/graphics_service.h"

namespace vorla::render {

// With a poser, the character meshes are told to it with the bone each was cut at.
void AddCatalogueMeshes(const models::Catalogue& catalogue, RenderAssets& assets,
                        CharacterPoser* poser = nullptr);
void DefineStandardMaterials(GraphicsService& graphics);
void DefineStandardMaterials(RenderAssets& assets);

}  // namespace vorla::render
