// Writes the seed corpus: small WADs with Doom and Hexen maps, odd names and damaged
// directories. Run: make_fuzz_seeds FOLDER
#include "tests/support/node_fixtures.hpp"
#include "tests/support/wad_builder.hpp"
#include "tests/support/zip_builder.hpp"

#include <cstdio>
#include <string>
#include <vector>

// All seeds are gathered in memory as name and bytes pairs and written in one loop at the end.
// Later seeds read earlier ones back by position, so the order of the list matters.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    // Flattens several lump lists into one in the order given, so that a map's lumps can have
    // others put before or after them.
    auto join = [](std::vector<std::vector<TestLump>> parts) {
        std::vector<TestLump> all;
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    std::vector<TestLump> doom = doom_map("MAP01", square_room(false));
    std::vector<TestLump> hexen = hexen_map("E1M1", square_room(true), "ACS");
    // "doom-map" must stay first, as it is read back by index below. In the raw seeds the header
    // and the data disagree: "directory-cut-short" announces 9 entries and supplies one, and the
    // first entry of "lump-overflow" ends at 0x7FFFFFF0 + 0x7FFFFFF0 = 0xFFFFFFE0, beyond a signed
    // 32-bit number.
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"doom-map", build_wad(join({{{"PLAYPAL", "pal"}}, doom}))},
        {"hexen-map", build_wad(join({hexen, {{"SCRIPTS", "script 1 OPEN {}"}}}))},
        {"odd-names", build_wad({{"", "x"},
                                 {"LINE", "ab"},
                                 {"E1M10", ""},
                                 {"MAP33", "y"},
                                 {"MAPINFO", "z"},
                                 {"E1", ""},
                                 {"MAP", ""},
                                 {"ABCDEFGH", "8"}})},
        {"no-nodes", build_wad({{"MAP01", ""},
                                {"THINGS", square_room(false).things},
                                {"VERTEXES", square_room(false).vertexes},
                                {"SECTORS", square_room(false).sectors}})},
        {"short-header", std::string("IWAD\x02", 5)},
        {"negative-count", build_raw_wad(-1, 12, "", {})},
        {"negative-directory", build_raw_wad(1, -4, "", {{12, 0, "A"}})},
        {"directory-cut-short", build_raw_wad(9, 16, "abcd", {{12, 4, "PLAYPAL"}})},
        {"lump-overflow",
         build_raw_wad(2, 12, "", {{0x7FFFFFF0, 0x7FFFFFF0, "PLAYPAL"}, {-8, 100, "COLORMAP"}})},
        {"huge-record-lump",
         build_raw_wad(2, 12, "", {{0, 0, "MAP01"}, {12, 0x7FFFFFFF, "THINGS"}})},
    };
    // A copy and not a reference, because the push_back calls below may move the vector's
    // elements.
    const std::string doom_wad = seeds[0].second;
    ZipEntry described = zip_entry("maps/map02.wad", build_wad(hexen));
    described.descriptor = true;
    seeds.push_back({"archive", build_zip({zip_entry("maps/map01.wad", doom_wad),
                                           zip_entry("readme.txt", "text", false), described},
                                          "comment")});
    seeds.push_back({"archive-stored", build_zip({zip_entry("MAP01.WAD", doom_wad, false)})});
    std::string cut = build_zip({zip_entry("a.wad", doom_wad)});
    // A ZIP's central directory and end record stand at its end, so the first half keeps the start
    // of the entry and loses the end record.
    seeds.push_back({"archive-cut", cut.substr(0, cut.size() / 2)});
    // Shared by the three text maps below. It has two vertices, one sector and one sidedef, so
    // their linedefs can name v1 = 0, v2 = 1 and sidefront = 0. The doubled backslash leaves a
    // single one in the map's text, before 134.
    const std::string geometry = "vertex { x = 0; y = 0; }\nvertex { x = 64.5; y = 1e1; }\n"
                                 "sector { texturefloor = \"F\"; special = 47; id = 3; }\n"
                                 "sidedef { sector = 0; texturetop = \"A\\134\"; }\n";
    seeds.push_back(
        {"text-map",
         build_wad({{"MAP01", ""},
                    {"TEXTMAP", "namespace = \"ZDoomTranslated\";\n/* c */" + geometry +
                                    "linedef { v1 = 0; v2 = 1; sidefront = 0; special = "
                                    "1; arg0 = 3; impact = true; moreids = \"4\"; }\n"
                                    "thing { type = 1; special = 2; x = 0; y = 0; }\n"},
                    {"ZNODES", "z"},
                    {"ENDMAP", ""}})});
    // The // comment needs its line break, or it would swallow the first line of the geometry. The
    // archive pushed next takes this seed and "text-map" by counting back from the end, so no
    // other seed may be pushed in between.
    seeds.push_back(
        {"text-map-doom", build_wad({{"E1M1", ""},
                                     {"TEXTMAP", "NAMESPACE = doom; // c\n" + geometry +
                                                     "linedef { v1 = 0; v2 = 1; sidefront = 0; "
                                                     "special = 24577; user_x = 1; }\n"
                                                     "foo = { 1 };\n"},
                                     {"ENDMAP", ""}})});
    // An archive whose text-map WAD -translate converts, beside a binary one.
    seeds.push_back({"archive-text-map",
                     build_zip({zip_entry("maps/map01.wad", seeds[seeds.size() - 1].second),
                                zip_entry("maps/map02.wad", seeds[seeds.size() - 2].second, false),
                                zip_entry("maps/map03.wad", doom_wad)})});
    // The geometry is whole, so the damage comes only after several good blocks: a string that is
    // not closed, in a linedef without its closing brace.
    seeds.push_back({"text-map-damaged",
                     build_wad({{"MAP01", ""},
                                {"TEXTMAP", "namespace = \"Heretic\";\n" + geometry +
                                                "linedef { v1 = 0; v2 = 1; sidefront = 0; \"x\n"},
                                {"ENDMAP", ""}})});
    // Maps with their own trees, in each of the layouts the node reader takes.
    NodeMap hexen_rooms = two_rooms();
    // Each variant starts from its own two_rooms(), so a change made for one seed does not reach
    // the others.
    hexen_rooms.hexen = true;
    NodeMap rounded = two_rooms();
    rounded.vertices[2] = {128, 129}; // a split a builder rounded off its line
    seeds.push_back({"node-tree", wad_of(two_rooms())});
    seeds.push_back({"node-tree-hexen", wad_of(hexen_rooms)});
    seeds.push_back({"node-tree-rounded", wad_of(rounded)});
    seeds.push_back({"node-tree-v4", wad_of(as_v4(two_rooms()))});
    seeds.push_back({"node-tree-xnod", wad_of(as_extended(two_rooms(), false))});
    seeds.push_back({"node-tree-znod", wad_of(as_extended(two_rooms(), true))});
    // A Strife map's LASERB01 sidedef, shared by lines front and back.
    MapData laser = square_room(false);
    // Lines refer to sidedefs by position, so the record is added at the end, where it leaves the
    // earlier numbers as they were.
    laser.sidedefs += sidedef_record(0, 7, "-", "-", "LASERB01", 0);
    laser.linedefs += doom_linedef_record(0, 2, 4, 0, 0, 1, 1);
    seeds.push_back({"strife-laser", build_wad(doom_map("MAP01", laser))});
    // Archives get the .wad ending too, so a reader must tell them from WADs by their bytes. Names
    // must be unique, since two equal ones would give the same path.
    for (const auto& [name, bytes] : seeds)
        write_file(folder + "/" + name + ".wad", bytes);
    return 0;
}
