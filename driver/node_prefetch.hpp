// The engine targets' node work made ahead: building a map's GL nodes costs several times what
// writing its text costs, so other threads build the maps after the one being written, each in
// time for the conversion to find it made, and the conversion takes each map's work when it
// reaches it.
#pragma once

#include "driver/map_walk.hpp"
#include "map/map_scan.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

struct NodeJob {
    enum class State : uint8_t { Waiting, Running, Done, Failed };
    MapLumps lumps;
    int64_t size = 0;   // of its line and node lumps: the work grows with it
    int64_t before = 0; // the sizes of the jobs before it
    State state = State::Waiting;
    NodeWork work;
};

struct NodePrefetch {
    const InputFile* in = nullptr; // its handle is shared; each thread reads through its own window
    std::vector<NodeJob> jobs;     // the binary maps, in directory order
    std::size_t taken = 0;         // the jobs before it were taken or passed over
    std::size_t ahead = 0;         // how many jobs past those may be made and held at least
    bool stopping = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;

    NodePrefetch() = default;
    NodePrefetch(const NodePrefetch&) = delete;
    NodePrefetch& operator=(const NodePrefetch&) = delete;
    ~NodePrefetch(); // lets the jobs being made finish, then ends the threads
};

// Finds the binary maps from the cursor on, as the directory walk will meet them, and starts
// building them where the machine has more than one processor.
void start_node_prefetch(NodePrefetch& prefetch, const DirectoryCursor& cursor, MapWalk walk);

// The node work of the map whose walk took these lumps: made ahead when it was, else made here.
NodeWork take_node_work(NodePrefetch* prefetch, InputFile& in, const MapLumps& lumps,
                        MapFormat format);
