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
void make_line_block(const MapContext& map, int64_t index, const unsigned char* record,
                     LineBlock& block);
void make_thing_block(const MapContext& map, int64_t index, const unsigned char* record,
                      ThingBlock& block);
