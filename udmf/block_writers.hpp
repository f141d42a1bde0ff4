// One TEXTMAP block per record that a target made: the keys in the order each kind of block
// writes them.
#pragma once

#include "targets/block_records.hpp"
#include "udmf/text_writer.hpp"

void write_vertex_block(TextWriter& w, const VertexBlock& block);
void write_sector_block(TextWriter& w, const SectorBlock& block);
void write_side_block(TextWriter& w, const SideBlock& block);
void write_line_block(TextWriter& w, const LineBlock& block);
void write_thing_block(TextWriter& w, const ThingBlock& block);
// A text map's block as a target rewrote it: the keys it kept as written, then those set.
void write_text_block(TextWriter& w, std::string_view keyword, int64_t index, RawKeys kept,
                      RawKeys set);
