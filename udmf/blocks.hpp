// One TEXTMAP block per binary record. Each writer takes the record's bytes as stored in the map.
#pragma once

#include "targets/map_context.hpp"
#include "udmf/text_writer.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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

// Keys written for a flags word when any bit of the mask is set (or, for an "unless" row, when
// none is), by every target from the given one on. Tables list their rows in bit order, any
// "unless" rows first, so the walk ends at the first plain row whose bits all lie above the
// flags.
struct FlagRow {
    uint16_t mask;
    std::array<std::string_view, 2> keys;
    Target from = Target::Default;
    bool unless = false;
};

inline void write_flags(TextWriter& w, unsigned flags, std::span<const FlagRow> table,
                        Target target = Target::Default) {
    for (const FlagRow& row : table) {
        if (!row.unless && flags < (row.mask & (~row.mask + 1u)))
            return; // no bit from this row's lowest on
        if (((flags & row.mask) != 0) == row.unless || column(target) < column(row.from))
            continue;
        bool_field(w, row.keys[0]);
        if (!row.keys[1].empty())
            bool_field(w, row.keys[1]);
    }
}

inline constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3",
                                                             "arg4"};

// Each argument that is not 0.
template <typename Arg> void write_nonzero_args(TextWriter& w, const Arg (&args)[5]) {
    for (std::size_t i = 0; i < kArgKeys.size(); ++i)
        if (args[i] != 0)
            int_field(w, kArgKeys[i], args[i]);
}
