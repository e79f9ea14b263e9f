#include "host/maps/map_check.h"

#include <algorithm>
#include <cmath>

#include "core/navigation.h"
#include "host/maps/map_loader.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"

namespace vorla {

namespace {

// A point stands on the mesh when the mesh passes this close to it; cell centres sit on
// the floor's top, which the mesh follows to within a voxel's height.
constexpr float kOnMeshDistance = 0.5f;
// Reachable points are walked over plain floor only: actors keep off "Not Walkable".
constexpr int kWalkMask = kAllAreas & ~(1 << kAreaNotWalkable);

std::string At(const MapText& map, int line) {
    return map.file + ":" + std::to_string(line) + ": ";
}

std::string CellName(const MapText& map, const MapPlace& p) {
    return std::string("'") + map.At(p.column, p.row) + "' in column " +
           std::to_string(p.column + 1);
}

}  // namespace

std::vector<std::string> CheckMap(const MapText& map) {
    std::vector<std::string> problems = MapProblems(map);
    if (auto size = MapWorldSizeProblem(map)) problems.push_back(*size);
    // The mesh checks need a map that is whole by the text's rules.
    if (!problems.empty()) return problems;

    NavBuildResult built = BuildNavMesh(MapNavInput(map));
    DetourNavigation nav;
    std::string error = built.error;
    if (!built || !nav.LoadMesh(built.navMeshData, &error)) {
        problems.push_back(At(map, map.gridLine) + "the navigation mesh cannot be built: " + error);
        return problems;
    }
    auto onMesh = [&](const MapPlace& p, Vec3* point) {
        MapWorld c = CellCentre(map, p.column, p.row);
        NavMeshHit hit;
        if (!nav.SamplePosition({c.x, 0, c.z}, &hit, kOnMeshDistance, kWalkMask)) return false;
        *point = hit.position;
        return true;
    };
    const char fromSymbol = map.legend->reachableFrom;
    const LegendCell& fromCell = *map.legend->Cell(fromSymbol);
    const MapPlace start = map.Find(std::string_view(&fromSymbol, 1)).front();
    Vec3 from;
    if (!onMesh(start, &from)) {
        problems.push_back(At(map, start.line) + CellName(map, start) +
                           " is not on the navigation mesh: give it room, away from walls");
        return problems;
    }
    std::vector<Vec3> corners;
    for (const MapPlace& p : map.Find(map.legend->Placed())) {
        if (p.column == start.column && p.row == start.row) continue;
        Vec3 to;
        if (!onMesh(p, &to)) {
            problems.push_back(At(map, p.line) + CellName(map, p) +
                               " is not on the navigation mesh: give it room, away from walls");
            continue;
        }
        // A path that cannot reach its end stops at the nearest point it can.
        bool reached = nav.CalculatePath(from, to, kWalkMask, &corners) && !corners.empty() &&
                       std::hypot(corners.back().x - to.x, corners.back().z - to.z) < 0.1f;
        if (!reached) {
            problems.push_back(At(map, p.line) + CellName(map, p) +
                               " cannot be walked to from the " + fromCell.title + " '" +
                               fromSymbol + "'");
        }
    }
    return problems;
}

}  // namespace vorla
