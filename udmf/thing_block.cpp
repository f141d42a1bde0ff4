#include "udmf/blocks.hpp"

void write_thing_block(TextWriter&, MapFormat, int64_t, const unsigned char*) {}
