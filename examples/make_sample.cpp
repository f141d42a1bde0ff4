// Writes examples/sample.wad: one Doom-format map, one Hexen-format map with its script
// lumps, and a few ordinary lumps. Run: make_sample_wad PATH
#include "tests/support/wad_builder.hpp"

#include <cstdio>

// Builds two maps as strings of binary records, extending what square_room returns, then gathers
// the lumps in one list and writes the WAD. Records refer to each other by position in their
// string, so new ones are appended and the room's own references stay valid.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_wad PATH\n");
        return 1;
    }
    MapData doom = square_room(false);
    // A door sector beside the room, tagged, with a secret special.
    doom.sectors += sector_record(0, 0, "FLAT20", "FLAT20", 144, 9, 3);
    // Tag 3 ties the line to the sector above. Sides 4 and 5 are the two sidedefs appended next,
    // as long as square_room supplies exactly four.
    doom.linedefs += doom_linedef_record(0, 2, 0x0004 | 0x0020, 1, 3, 4, 5);
    doom.sidedefs +=
        sidedef_record(8, -4, "DOOR3", "-", "-", 0) + sidedef_record(0, 0, "-", "STEP1", "-", 1);
    doom.things += doom_thing_record(64, 64, 180, 3004, 0x0004 | 0x0008) +
                   doom_thing_record(192, 64, 0, 2011, 0x0010 | 0x0001);

    MapData hexen = square_room(true);
    hexen.linedefs +=
        hexen_linedef_record(0, 2, 0x0004 | 0x0200 | (1 << 10), 12, {1, 16, 0, 0, 0}, 4, 5) +
        hexen_linedef_record(1, 3, 0x0004, 208, {0, 128, 1, 0, 0}, 4, 5);
    hexen.sidedefs += sidedef_record(0, 0, "-", "-", "FOREST02", 0) +
                      sidedef_record(0, 0, "-", "-", "FOREST02", 0);
    hexen.things += hexen_thing_record(7, 64, 192, 16, 270, 10030, 0x0010 | 0x0300 | 0x0002, 80,
                                       {1, 0, 200, 0, 0});

    std::vector<TestLump> lumps = {{"CREDITS", "mapquill sample WAD, made by make_sample_wad\n"}};
    for (const TestLump& lump : doom_map("MAP01", doom))
        lumps.push_back(lump);
    // The explicit length of 8 keeps the NUL bytes; without it the string would end after "ACS".
    for (const TestLump& lump : hexen_map("MAP02", hexen, std::string("ACS\0\x08\0\0\0", 8)))
        lumps.push_back(lump);
    // Has to come before MAPINFO: a map walk takes SCRIPTS only directly after BEHAVIOR.
    lumps.push_back({"SCRIPTS", "#include \"zcommon.acs\"\nscript 1 OPEN { }\n"});
    lumps.push_back({"MAPINFO", "map MAP01 \"Doom room\"\nmap MAP02 \"Hexen room\"\n"});
    write_file(argv[1], build_wad(lumps));
    return 0;
}
