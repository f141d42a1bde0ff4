#include "udmf/blocks.hpp"

void write_linedef_block(TextWriter&, MapFormat, int64_t, const unsigned char*) {}
