// One TEXTMAP block per binary record. Each writer takes the record's bytes as stored in the map.
#pragma once

#include "udmf/map_context.hpp"
#include "udmf/text_writer.hpp"

#include <cstdint>
#include <span>

using BlockWriter = void (*)(TextWriter& w, const MapContext& map, int64_t index,
                             const unsigned char* record);

void write_vertex_block(TextWriter& w, const MapContext& map, int64_t index,
                        const unsigned char* record);
void write_sector_block(TextWriter& w, const MapContext& map, int64_t index,
                        const unsigned char* record);
void write_sidedef_block(TextWriter& w, const MapContext& map, int64_t index,
                         const unsigned char* record);
void write_linedef_block(TextWriter& w, const MapContext& map, int64_t index,
                         const unsigned char* record);
void write_thing_block(TextWriter& w, const MapContext& map, int64_t index,
                       const unsigned char* record);

// The keys a target writes for the set bits of a flags word; the table is in bit order, so
// the walk ends at the highest set bit.
inline void write_target_flags(TextWriter& w, unsigned flags, std::span<const TargetFlag> table,
                               Target target) {
    for (const TargetFlag& flag : table) {
        if (flags < flag.bit)
            return;
        if ((flags & flag.bit) && !flag.key[column(target)].empty())
            bool_field(w, flag.key[column(target)]);
    }
}
