#include "udmf/blocks.hpp"

void write_vertex_block(TextWriter&, MapFormat, int64_t, const unsigned char*) {}
void write_sector_block(TextWriter&, MapFormat, int64_t, const unsigned char*) {}
void write_sidedef_block(TextWriter&, MapFormat, int64_t, const unsigned char*) {}
