#pragma once
// Turns one part's distance field into a closed triangle mesh with naive surface nets: one
// vertex per grid cell the surface crosses, pulled onto the surface, with its normal from the
// field's gradient; one quad per grid edge the surface crosses.
#include "host/models/mesh_data.h"
#include "host/models/model_desc.h"

namespace vorla::models {

// `cell` is the grid spacing wanted; a part of small shapes (a pair of pupils) gets a finer
// grid so that each still has enough cells across to look round, a large part a coarser one
// so that it stays cheap.
// Vertices come out in model space. Returns the grid spacing used.
float MeshPart(const PartDesc& part, float cell, MeshData& out);

// Merges triangles while the surface strays no more than `maxError` (model units). A surface
// net spends as many triangles on a flat face as on a curved one, so this takes most of them
// off the flat ones and few off the curves.
void SimplifyMesh(MeshData& mesh, float maxError);

}  // namespace vorla::models
