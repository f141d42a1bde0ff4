// One TEXTMAP block per binary record. Each writer takes the record's bytes as stored in the map.
#pragma once

#include "udmf/map_records.hpp"
#include "udmf/text_writer.hpp"

#include <cstdint>

using BlockWriter = void (*)(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                             const unsigned char* record);

void write_vertex_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                        const unsigned char* record);
void write_sector_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                        const unsigned char* record);
void write_sidedef_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                         const unsigned char* record);
void write_linedef_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                         const unsigned char* record);
void write_thing_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                       const unsigned char* record);
