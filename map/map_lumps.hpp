// A map's lumps after its marker, numbered in their standard order.
#pragma once

#include "wad/records.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum MapLump : uint8_t {
    kThings,
    kLinedefs,
    kSidedefs,
    kVertexes,
    kSegs,
    kSsectors,
    kNodes,
    kSectors,
    kReject,
    kBlockmap,
    kBehavior,
    kScripts,
};
inline constexpr std::size_t kMapLumpCount = 12;

// The text each lump's name must contain. SCRIPT has no final S so that SCRIPTS matches too.
inline constexpr std::array<std::string_view, kMapLumpCount> kMapLumpOrder = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
    "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPT"};

// The names the directory step leaves out as map lumps when a lump's name is contained in one
// of them: the same names with SCRIPTS in full, and an empty name, which contains only the
// empty name.
inline constexpr std::array<std::string_view, kMapLumpCount + 1> kMapLumpNames = {
    "THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",    "SSECTORS", "NODES",
    "SECTORS", "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS", ""};

// The entries a map's walk takes, by their place in the order; none where the map has none.
using MapLumps = std::array<std::optional<LumpEntry>, kMapLumpCount>;
