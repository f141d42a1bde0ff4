// A binary map's own BSP tree written as the GL nodes of a ZNODES lump: the same partitions,
// children and leaves, each leaf a closed convex subsector whose segs lie on their lines.
#pragma once

#include "map/binary_nodes.hpp"

#include <cstdint>
#include <string>

// Hostile node lumps cannot make the output or the work grow without end: a tree beyond these
// gets no GL nodes, and a note.
struct GlLimits {
    uint64_t leaves = 1u << 20;
    uint64_t gl_segs = 1u << 22;    // segs and minisegs
    uint64_t path_steps = 1u << 26; // corners of node regions cut on the way to the leaves
    // A tree of this many leaves or more is worked on by several threads: below it, one is
    // quicker. The lump is the same either way.
    uint64_t threaded_leaves = 4096;
};

struct GlNodes {
    std::string lump;    // XGLN or XGL2 bytes; empty when the tree cannot be written
    std::string why_not; // then, what stands in the way, for a note
    std::string note;    // else what the lump holds that a reader may not expect, or ""
};
// The lump read back with check_gl_nodes before it is given: one that fails is none, and a note.
GlNodes build_gl_nodes(const BinaryTree& tree, const MapGeometry& map, const GlLimits& limits = {});
// The same without that read-back, for the fuzz target to check it.
GlNodes assemble_gl_nodes(const BinaryTree& tree, const MapGeometry& map,
                          const GlLimits& limits = {});
