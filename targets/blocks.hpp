// What the map's target makes of each binary record: the block the writer is to format.
#pragma once

#include "targets/block_records.hpp"
#include "targets/map_context.hpp"

#include <cstdint>

void make_vertex_block(const MapContext& map, int64_t index, const unsigned char* record,
                       VertexBlock& block);
void make_sector_block(const MapContext& map, int64_t index, const unsigned char* record,
                       SectorBlock& block);
// False for a sidedef that the target leaves out.
bool make_side_block(const MapContext& map, int64_t index, const unsigned char* record,
                     SideBlock& block);
// How many sidedefs a record is written as: one, or one per use of a LASERB01 sidedef in the
// Strife game, each copy numbered after the one before it.
inline uint32_t side_copies(const MapContext& map, int64_t index) {
    const auto stored = static_cast<std::size_t>(index);
    return stored < map.laser_uses.size() && map.laser_uses[stored] > 0 ? map.laser_uses[stored]
                                                                        : 1;
}
// The row offset of the use-th use (from 0) of a LASERB01 sidedef, in 16 bits as the engine
// holds it.
inline int16_t laser_row_offset(int16_t stored, uint32_t use) {
    return static_cast<int16_t>(static_cast<uint16_t>(stored + 102 * (use + 1)));
}
void make_line_block(const MapContext& map, int64_t index, const unsigned char* record,
                     LineBlock& block);
void make_thing_block(const MapContext& map, int64_t index, const unsigned char* record,
                      ThingBlock& block);
