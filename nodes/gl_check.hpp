// Reads back a ZNODES lump of GL nodes (XGLN or XGL2) and checks what the engine and its
// renderer rely on: counts that match the lump, closed convex subsectors of some area (or of none,
// along one line, facing no other), segs on their lines, partners that agree, and no corner of one
// subsector inside another's edge.
#pragma once

#include "map/binary_nodes.hpp"
#include "nodes/work_crew.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct GlSubsector {
    uint32_t first, count;
};
struct GlSegRecord {
    uint32_t v1, partner, line; // line 0xFFFFFFFF for a miniseg, whatever the layout
    uint8_t side;
};
struct ReadGlNodes {
    uint32_t org_verts = 0;
    std::vector<int64_t> x, y; // every vertex in 16.16, the map's own first
    std::vector<GlSubsector> subsectors;
    std::vector<GlSegRecord> segs;
    std::vector<TreeNode> nodes;
};

// The lump's records; false with why set when its layout does not add up.
bool read_gl_nodes(const std::string& lump, const MapGeometry& map, ReadGlNodes& out,
                   std::string& why);

// The first fault found, or "" when the lump is sound for the map; a large lump's subsectors are
// checked on the crew's threads, when one is given.
std::string check_gl_nodes(const std::string& lump, const MapGeometry& map,
                           WorkCrew* crew = nullptr);
