// A record's bytes in, the exact block text out.
#pragma once

#include "driver/map_walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The last two members have defaults, so a case for the default target and the Doom game can stop
// after its block text.
struct BlockCase {
    std::string what;
    MapFormat format;
    int64_t index;
    std::string record;
    std::string block;
    Target target = Target::Default;
    Game game = Game::Doom;
};

inline void check_blocks(RecordWriter write, const std::vector<BlockCase>& cases) {
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextWriter w;
        MapContext map;
        map.format = c.format;
        map.target = c.target;
        map.game = c.game;
        // Only a pointer goes in, without a length, so the record must hold as many bytes as the
        // writer reads for this format.
        write(w, map, c.index, reinterpret_cast<const unsigned char*>(c.record.data()));
        EXPECT_EQ(text_of(w), c.block);
    }
}

inline constexpr MapFormat kDoom = MapFormat::Doom;
inline constexpr MapFormat kHexen = MapFormat::Hexen;
