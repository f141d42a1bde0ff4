// Times building the GL nodes of every binary map in a WAD on one thread, the maps read once and
// built again each round: the processor time the trees cost, without the run's threads, its
// output or its page faults. Prints each round's median and least time and the largest trees'.
// Run: tree_times WAD [ROUNDS]
#include "map/binary_nodes.hpp"
#include "map/map_scan.hpp"
#include "nodes/gl_nodes.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Map {
    std::string name;
    MapGeometry geometry;
    BinaryTree tree;
    std::vector<double> times;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tree_times WAD [ROUNDS]\n");
        return 1;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    InputFile in;
    if (!open_input(in, argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Console console;
    DirectoryCursor cursor = open_directory(in, read_header(in, console), console);
    std::vector<Map> maps;
    LumpEntry entry;
    while (read_entry(cursor, entry)) {
        if (!passes_marker_test(name_text(entry.name)) ||
            what_marker_opens(cursor) != MarkerOpens::BinaryMap)
            continue;
        const MapScan scan = scan_map(cursor, MapWalk::AsEngineLoads);
        cursor.index = std::max(scan.end, cursor.index);
        const bool hexen = scan.lumps[kBehavior].has_value();
        Map map{
            std::string(name_text(entry.name)), read_map_geometry(in, scan.lumps, hexen), {}, {}};
        MapNodes nodes = read_map_nodes(in, scan.lumps, map.geometry);
        if (nodes.source != TreeSource::Tree)
            continue; // no tree of its own to build from
        map.tree = std::move(nodes.tree);
        maps.push_back(std::move(map));
    }
    GlLimits one_thread;
    one_thread.threaded_leaves = UINT64_MAX;
    std::vector<double> totals;
    std::size_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto round_start = Clock::now();
        for (Map& map : maps) {
            const auto start = Clock::now();
            bytes += build_gl_nodes(map.tree, map.geometry, one_thread).lump.size();
            map.times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        totals.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - round_start).count());
    }
    std::printf(
        "%zu trees, %d rounds: median %.2f ms, least %.2f ms (%zu bytes of lumps a round)\n",
        maps.size(), rounds, median(totals), *std::min_element(totals.begin(), totals.end()),
        bytes / std::size_t(rounds));
    std::sort(maps.begin(), maps.end(),
              [](const Map& a, const Map& b) { return median(a.times) > median(b.times); });
    for (std::size_t i = 0; i < std::min<std::size_t>(5, maps.size()); ++i)
        std::printf("  %-8s %6zu leaves  %.2f ms\n", maps[i].name.c_str(),
                    maps[i].tree.leaves.size(), median(maps[i].times));
}
