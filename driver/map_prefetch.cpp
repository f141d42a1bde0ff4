#include "driver/map_prefetch.hpp"

#include "map/map_scan.hpp"
#include "wad/names.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

bool same_entry(const std::optional<LumpEntry>& a, const std::optional<LumpEntry>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->offset == b->offset && a->size == b->size && a->name.chars == b->name.chars));
}

bool same_lumps(const MapLumps& a, const MapLumps& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_entry(a[i], b[i]))
            return false;
    return true;
}

MapFormat format_of(const MapLumps& lumps) {
    return lumps[kBehavior] ? MapFormat::Hexen : MapFormat::Doom;
}

// Threads at most: with more, each map's work took longer and the run was no faster.
constexpr std::size_t kThreads = 8;
// Jobs within this many bytes of lumps past the last one taken may be made and held.
constexpr int64_t kAheadBytes = int64_t(16) << 20;
// Text made ahead, or being made, is held up to about this many bytes.
constexpr int64_t kTextHeldBytes = int64_t(32) << 20;

using State = MapJob::State;

// The jobs that may be made now: those the walk has not passed, within a bound of it.
std::size_t window_end(const MapPrefetch& p) {
    if (p.taken >= p.jobs.size())
        return p.taken;
    const int64_t from = p.jobs[p.taken].before;
    std::size_t k = p.taken;
    while (k < p.jobs.size() && (k < p.taken + p.ahead || p.jobs[k].before - from < kAheadBytes))
        ++k;
    return k;
}

// The next text to make: the first the walk will need, while the text held stays bounded.
std::optional<std::size_t> next_text(const MapPrefetch& p) {
    if (p.text_held >= kTextHeldBytes)
        return std::nullopt;
    for (std::size_t k = p.taken, end = window_end(p); k < end; ++k)
        if (p.jobs[k].text_state == State::Waiting)
            return k;
    return std::nullopt;
}

// Building a map's nodes takes several times what writing its text takes, both growing with its
// size: a job must start about this many times its size before the walk reaches it.
constexpr int64_t kBuildPerText = 8;

// The next nodes to build: of the waiting jobs that may be made now, the one that must start
// soonest for the walk not to wait for it, a large map some way off before the small one next.
std::optional<std::size_t> next_nodes(const MapPrefetch& p) {
    std::optional<std::size_t> pick;
    auto latest_start = [&](std::size_t k) {
        return p.jobs[k].before - kBuildPerText * p.jobs[k].size;
    };
    for (std::size_t k = p.taken, end = window_end(p); k < end; ++k)
        if (p.jobs[k].nodes == State::Waiting && (!pick || latest_start(k) < latest_start(*pick)))
            pick = k;
    return pick;
}

bool none_waiting(const MapPrefetch& p) {
    return std::none_of(p.jobs.begin() + std::ptrdiff_t(std::min(p.taken, p.jobs.size())),
                        p.jobs.end(), [](const MapJob& job) {
                            return job.nodes == State::Waiting || job.text_state == State::Waiting;
                        });
}

// A window of its own over the shared handle, which is read at absolute positions.
InputFile window_over(const InputFile& shared) {
    InputFile in;
    in.file = shared.file;
    in.path = shared.path;
    in.size = shared.size;
    return in;
}

// The map's text as the walk would write it, its console lines held.
void make_text(const MapPrefetch& p, const MapJob& job, InputFile& in, MadeText& made) {
    Console console;
    console.held = &made.lines;
    console.map = name_text(job.marker.name);
    console.entry = p.entry;
    DirectoryCursor cursor;
    cursor.in = &in;
    cursor.start = p.directory_start;
    cursor.readable = p.directory_readable;
    cursor.index = job.after;
    made.carried = convert_map(made.text, nullptr, cursor, job.marker, made.entries, p.choice,
                               *p.wad, console);
    made.end = cursor.index;
    made.warnings = console.warnings;
}

// The walk has gone past job k, so it will never ask for what is made of it: the map it is on
// is the job before the first not taken.
bool passed_over(const MapPrefetch& p, std::size_t k) {
    return k + 1 < p.taken;
}

// Runs make with the lock released. A read that fails, or a throw, leaves the job to the walk,
// which then meets the failure itself and reports it as it would have.
template <typename Make>
State made_unlocked(InputFile& in, std::unique_lock<std::mutex>& lock, Make make) {
    lock.unlock();
    bool made = false;
    try {
        make();
        made = in.error == 0;
    } catch (...) {
        made = false;
    }
    in.error = 0;
    lock.lock();
    return made ? State::Done : State::Failed;
}

// At most about eight bytes of text for each byte of a map's records (five in Doom-format maps,
// seven or eight in Hexen-format ones), and never more room than this up front.
constexpr int64_t kTextPerRecordByte = 8;
constexpr int64_t kMostTextRoom = int64_t(256) << 20;

// The room a map's text is given before it is made: enough that it is seldom copied as it grows,
// and only what it fills is ever touched. It counts towards the bound while the text is made.
int64_t text_room_for(const MapPrefetch& p, const MapJob& job) {
    int64_t records = 0;
    for (const std::size_t k : {kThings, kLinedefs, kSidedefs, kVertexes, kSectors})
        if (const std::optional<LumpEntry>& lump = job.lumps[k]; lump && lump->offset >= 0)
            // Only what lies inside the file; a damaged size may be negative.
            records +=
                std::clamp<int64_t>(p.in->size - lump->offset, 0, std::max<int64_t>(lump->size, 0));
    return std::min(kTextPerRecordByte * records, kMostTextRoom);
}

// Job k's text, through the window given.
void make_text_of(MapPrefetch& p, std::size_t k, InputFile& in,
                  std::unique_lock<std::mutex>& lock) {
    MapJob& job = p.jobs[k];
    job.text_state = State::Running;
    const int64_t room = text_room_for(p, job);
    p.text_held += room;
    MadeText made;
    const State state = made_unlocked(in, lock, [&] {
        grow_text(made.text, std::size_t(room));
        make_text(p, job, in, made);
    });
    job.text_state = state;
    p.text_held -= room;
    if (state == State::Done && !passed_over(p, k)) {
        job.text = std::move(made);
        p.text_held += int64_t(job.text.text.used);
    }
    p.changed.notify_all();
}

void make_nodes_of(MapPrefetch& p, std::size_t k, InputFile& in,
                   std::unique_lock<std::mutex>& lock) {
    MapJob& job = p.jobs[k];
    job.nodes = State::Running;
    NodeWork work;
    const State state = made_unlocked(
        in, lock, [&] { work = make_node_work(in, job.lumps, format_of(job.lumps)); });
    if (!passed_over(p, k))
        job.work = std::move(work);
    job.nodes = state;
    p.changed.notify_all();
}

void make_jobs(MapPrefetch& p) {
    InputFile in = window_over(*p.in);
    std::unique_lock lock(p.mutex);
    for (;;) {
        std::optional<std::size_t> nodes, text;
        p.changed.wait(lock, [&] {
            nodes = next_nodes(p);
            text = nodes ? std::nullopt : next_text(p);
            return p.stopping || nodes || text || none_waiting(p);
        });
        if (p.stopping || (!nodes && !text))
            return;
        if (nodes)
            make_nodes_of(p, *nodes, in, lock);
        else
            make_text_of(p, *text, in, lock);
    }
}

// A part of a job the walk needs now: claimed for the walk when no thread has started it, else
// waited for, the walk writing the text of later maps meanwhile. True when a thread made it.
bool made_by_thread(MapPrefetch& p, std::unique_lock<std::mutex>& lock, State& state) {
    if (state == State::Waiting) {
        state = State::ByWalk;
        return false;
    }
    while (state != State::Done && state != State::Failed) {
        if (const std::optional<std::size_t> k = next_text(p))
            make_text_of(p, *k, p.walk_in, lock);
        else
            p.changed.wait(lock);
    }
    return state == State::Done;
}

} // namespace

MapPrefetch::~MapPrefetch() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void start_map_prefetch(MapPrefetch& p, const DirectoryCursor& start, TargetChoice choice,
                        const WadLookups& wad, const Console& console) {
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors < 2)
        return;
    p.in = start.in;
    p.walk_in = window_over(*start.in);
    p.directory_start = start.start;
    p.directory_readable = start.readable;
    p.choice = choice;
    p.wad = &wad;
    p.entry = console.entry;
    DirectoryCursor cursor = start;
    LumpEntry entry;
    while (read_entry(cursor, entry)) {
        if (!passes_marker_test(name_text(entry.name)) ||
            what_marker_opens(cursor) != MarkerOpens::BinaryMap)
            continue;
        const int64_t after = cursor.index;
        const MapScan scan = scan_map(cursor, rules_of(choice.target).walk);
        int64_t size = 0;
        for (const std::size_t k : {kLinedefs, kSegs, kSsectors, kNodes})
            size += scan.lumps[k] ? scan.lumps[k]->size : 0;
        const int64_t before = p.jobs.empty() ? 0 : p.jobs.back().before + p.jobs.back().size;
        MapJob& job = p.jobs.emplace_back();
        job.marker = entry;
        job.after = after;
        job.lumps = scan.lumps;
        job.size = size;
        job.before = before;
        cursor.index = std::max(scan.end, after);
    }
    const std::size_t threads = std::min<std::size_t>({processors - 1, kThreads, p.jobs.size()});
    p.ahead = 2 * threads;
    try {
        for (std::size_t i = 0; i < threads; ++i)
            p.threads.emplace_back(make_jobs, std::ref(p));
    } catch (const std::system_error&) {
        // Fewer threads, or none: the walk makes what they do not.
    }
}

std::optional<std::size_t> begin_map(MapPrefetch* p, int64_t after) {
    if (!p || p->threads.empty())
        return std::nullopt;
    const std::lock_guard lock(p->mutex);
    std::size_t j = p->taken;
    while (j < p->jobs.size() && p->jobs[j].after != after)
        ++j;
    if (j == p->jobs.size())
        return std::nullopt;
    // Maps the walk passed over are never asked for: what was made of them goes.
    for (std::size_t k = p->taken; k < j; ++k) {
        MapJob& job = p->jobs[k];
        if (job.nodes == State::Done)
            job.work = {};
        if (job.text_state == State::Done) {
            p->text_held -= int64_t(job.text.text.used);
            job.text = {};
        }
    }
    p->taken = j + 1;
    p->changed.notify_all();
    return j;
}

std::optional<MadeText> take_made_text(MapPrefetch* p, std::optional<std::size_t> j) {
    if (!p || !j)
        return std::nullopt;
    std::unique_lock lock(p->mutex);
    MapJob& job = p->jobs[*j];
    if (!made_by_thread(*p, lock, job.text_state))
        return std::nullopt;
    p->text_held -= int64_t(job.text.text.used);
    return std::move(job.text);
}

NodeWork take_node_work(MapPrefetch* p, std::optional<std::size_t> j, InputFile& in,
                        const MapLumps& lumps, MapFormat format) {
    if (!p || !j || !same_lumps(p->jobs[*j].lumps, lumps))
        return make_node_work(in, lumps, format);
    std::unique_lock lock(p->mutex);
    MapJob& job = p->jobs[*j];
    if (made_by_thread(*p, lock, job.nodes))
        return std::move(job.work);
    lock.unlock();
    return make_node_work(in, lumps, format);
}
