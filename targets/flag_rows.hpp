// Flag bits to the keys each target writes for them, and the arguments a block writes.
#pragma once

#include "targets/block_records.hpp"
#include "targets/target.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Keys set for a flags word when any bit of the mask is set (or, for an "unless" row, when
// none is), by every target from the given one on. Tables list their rows in bit order, any
// "unless" rows first, so the walk ends at the first plain row whose bits all lie above the
// flags.
struct FlagRow {
    uint16_t mask;
    std::array<BoolKey, 2> keys;
    Target from = Target::Default;
    bool unless = false;
};

inline void add_flag_keys(KeyList& list, unsigned flags, std::span<const FlagRow> table,
                          Target target = Target::Default) {
    for (const FlagRow& row : table) {
        if (!row.unless && flags < (row.mask & (~row.mask + 1u)))
            return; // no bit from this row's lowest on
        if (((flags & row.mask) != 0) == row.unless || column(target) < column(row.from))
            continue;
        add_key(list, row.keys[0]);
        if (!row.keys[1].empty())
            add_key(list, row.keys[1]);
    }
}

// Each argument that is not 0.
template <typename Arg> void set_nonzero_args(Args& args, const Arg (&values)[5]) {
    for (std::size_t i = 0; i < 5; ++i)
        if (values[i] != 0)
            set_arg(args, i, values[i]);
}
