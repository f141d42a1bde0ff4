// Which of a binary map's BLOCKMAP and REJECT the engine reads, and so which a text map carries.
#pragma once

#include "map/binary_nodes.hpp"
#include "wad/input_file.hpp"

#include <cstdint>
#include <string>

inline constexpr int64_t kLargestBlockmap = 131072; // bytes; from here on the engine makes its own

// The stored BLOCKMAP when the engine would read it rather than make its own: not empty, not
// too large, and every block's list inside the lump, starting with 0, ending with -1, naming
// only lines that exist.
bool blockmap_is_read(const std::string& bytes, std::size_t line_count);

// How many of REJECT's first bytes the engine keeps for the map's sectors: (sectors² + 7) / 8
// when they are all there and not all zero, else 0 (no matrix).
int64_t reject_bytes_kept(InputFile& in, const LumpEntry& reject, int64_t sectors);
