// The engine targets' binary maps made ahead. Building a map's GL nodes costs several times what
// writing its text costs, so other threads build the maps after the one being written, each in
// time for the walk to find it made, and once no tree is left to build they write the maps' text
// into buffers of their own, their console lines held. The walk takes each map as it reaches it: it
// writes that text and shows those lines in their order, or writes the text itself when no thread
// has started it; and while it waits for a map's nodes it writes the text of the maps after it.
#pragma once

#include "driver/map_walk.hpp"
#include "map/map_scan.hpp"
#include "targets/first_read.hpp"
#include "targets/target.hpp"
#include "udmf/text_writer.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A binary map's text as the walk writes it, from the directory entry after its marker on.
struct MadeText {
    TextWriter text; // its TEXTMAP, in a buffer of its own
    std::vector<HeldLine> lines;
    int warnings = 0;
    CarriedLumps carried;
    int32_t entries = 0; // the lumps its walk took
    int64_t end = 0;     // the directory index after them
};

struct MapJob {
    // ByWalk: the walk makes it itself, so no thread will.
    enum class State : uint8_t { Waiting, Running, Done, Failed, ByWalk };
    LumpEntry marker;
    int64_t after = 0; // the directory index just after the marker
    MapLumps lumps;
    int64_t size = 0;   // of its line and node lumps: the work grows with it
    int64_t before = 0; // the sizes of the jobs before it
    State nodes = State::Waiting;
    NodeWork work;
    State text_state = State::Waiting;
    MadeText text;
};

struct MapPrefetch {
    const InputFile* in = nullptr; // its handle is shared; each thread reads through its own window
    InputFile walk_in;             // the window the walk writes text ahead through
    int64_t directory_start = 0;   // where the directory lies, and how many entries can be read
    int64_t directory_readable = 0;
    TargetChoice choice;
    const WadLookups* wad = nullptr;
    std::string entry;        // the archive entry the console names, if any
    std::vector<MapJob> jobs; // the binary maps, in directory order
    std::size_t taken = 0;    // the jobs before it were taken or passed over
    std::size_t ahead = 0;    // how many jobs past those may be made and held at least
    int64_t text_held = 0;    // bytes of text made and not yet taken, and room of text being made
    bool stopping = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;

    MapPrefetch() = default;
    MapPrefetch(const MapPrefetch&) = delete;
    MapPrefetch& operator=(const MapPrefetch&) = delete;
    ~MapPrefetch(); // lets the jobs being made finish, then ends the threads
};

// Finds the binary maps from the cursor on, as the directory walk will meet them, and starts
// making them where the machine has more than one processor. The lookups must outlive it.
void start_map_prefetch(MapPrefetch& prefetch, const DirectoryCursor& cursor, TargetChoice choice,
                        const WadLookups& wad, const Console& console);

// The walk has just passed the marker of a map: the job made for it, if any, with the jobs before
// it passed over.
std::optional<std::size_t> begin_map(MapPrefetch* prefetch, int64_t after);
// That map's text, when it was made ahead; nothing when the walk is to write it itself.
std::optional<MadeText> take_made_text(MapPrefetch* prefetch, std::optional<std::size_t> job);
// Its node work: made ahead for these lumps when it was, else made here. While it is being made
// elsewhere, the walk writes the text of the maps after it.
NodeWork take_node_work(MapPrefetch* prefetch, std::optional<std::size_t> job, InputFile& in,
                        const MapLumps& lumps, MapFormat format);
