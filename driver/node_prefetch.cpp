#include "driver/node_prefetch.hpp"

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

// Building a map's nodes takes several times what writing its text takes, both growing with its
// size: a job must start about this many times its size before the conversion reaches it.
constexpr int64_t kBuildPerText = 8;
// Jobs within this many bytes of lumps past the last one taken may be made and held.
constexpr int64_t kAheadBytes = int64_t(16) << 20;

// Of the waiting jobs that may be made now, the one that must start soonest for the conversion
// not to wait for it: a large map some way off before the small one next; or none.
std::optional<std::size_t> next_job(const NodePrefetch& p) {
    std::optional<std::size_t> pick;
    if (p.taken >= p.jobs.size())
        return pick;
    const int64_t from = p.jobs[p.taken].before;
    auto latest_start = [&](std::size_t k) {
        return p.jobs[k].before - kBuildPerText * p.jobs[k].size;
    };
    for (std::size_t k = p.taken;
         k < p.jobs.size() && (k < p.taken + p.ahead || p.jobs[k].before - from < kAheadBytes); ++k)
        if (p.jobs[k].state == NodeJob::State::Waiting &&
            (!pick || latest_start(k) < latest_start(*pick)))
            pick = k;
    return pick;
}

bool none_waiting(const NodePrefetch& p) {
    return std::none_of(p.jobs.begin() + std::ptrdiff_t(std::min(p.taken, p.jobs.size())),
                        p.jobs.end(),
                        [](const NodeJob& job) { return job.state == NodeJob::State::Waiting; });
}

void make_jobs(NodePrefetch& p) {
    // Reads go through a window of the thread's own over the shared handle, which is read at
    // absolute positions. One that fails leaves the job to the conversion, which then reports
    // the failure as it would have.
    InputFile in;
    in.file = p.in->file;
    in.path = p.in->path;
    in.size = p.in->size;
    std::unique_lock lock(p.mutex);
    for (;;) {
        std::optional<std::size_t> pick;
        p.changed.wait(lock, [&] {
            pick = next_job(p);
            return p.stopping || pick || none_waiting(p);
        });
        if (p.stopping || !pick)
            return;
        NodeJob& job = p.jobs[*pick];
        job.state = NodeJob::State::Running;
        const MapLumps lumps = job.lumps;
        lock.unlock();
        NodeWork work;
        bool made = false;
        try {
            work = make_node_work(in, lumps, format_of(lumps));
            made = in.error == 0;
        } catch (...) {
            made = false; // the conversion makes it again, and meets the failure itself
        }
        in.error = 0;
        lock.lock();
        job.work = std::move(work);
        job.state = made ? NodeJob::State::Done : NodeJob::State::Failed;
        p.changed.notify_all();
    }
}

} // namespace

NodePrefetch::~NodePrefetch() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void start_node_prefetch(NodePrefetch& p, const DirectoryCursor& start, MapWalk walk) {
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors < 2)
        return;
    p.in = start.in;
    DirectoryCursor cursor = start;
    LumpEntry entry;
    while (read_entry(cursor, entry)) {
        if (!passes_marker_test(name_text(entry.name)) ||
            what_marker_opens(cursor) != MarkerOpens::BinaryMap)
            continue;
        const int64_t after = cursor.index;
        const MapScan scan = scan_map(cursor, walk);
        if (scan.lumps[kLinedefs]) {
            int64_t size = 0;
            for (const std::size_t k : {kLinedefs, kSegs, kSsectors, kNodes})
                size += scan.lumps[k] ? scan.lumps[k]->size : 0;
            const int64_t before = p.jobs.empty() ? 0 : p.jobs.back().before + p.jobs.back().size;
            p.jobs.push_back({scan.lumps, size, before, NodeJob::State::Waiting, {}});
        }
        cursor.index = std::max(scan.end, after);
    }
    const std::size_t threads = std::min<std::size_t>({processors - 1, 8, p.jobs.size()});
    p.ahead = 2 * threads;
    try {
        for (std::size_t i = 0; i < threads; ++i)
            p.threads.emplace_back(make_jobs, std::ref(p));
    } catch (const std::system_error&) {
        // Fewer threads, or none: the conversion makes what they do not.
    }
}

NodeWork take_node_work(NodePrefetch* p, InputFile& in, const MapLumps& lumps, MapFormat format) {
    if (!p || p->threads.empty())
        return make_node_work(in, lumps, format);
    std::unique_lock lock(p->mutex);
    std::size_t j = p->taken;
    while (j < p->jobs.size() && !same_lumps(p->jobs[j].lumps, lumps))
        ++j;
    if (j < p->jobs.size()) {
        // Maps the walk passed over are never asked for: their work goes.
        for (std::size_t k = p->taken; k < j; ++k)
            if (p->jobs[k].state == NodeJob::State::Done)
                p->jobs[k].work = {};
        p->taken = j + 1;
        p->changed.notify_all();
        NodeJob& job = p->jobs[j];
        if (job.state == NodeJob::State::Waiting) {
            job.state = NodeJob::State::Running; // made here, below
        } else {
            p->changed.wait(lock, [&] {
                return job.state == NodeJob::State::Done || job.state == NodeJob::State::Failed;
            });
            if (job.state == NodeJob::State::Done)
                return std::move(job.work);
        }
    }
    lock.unlock();
    return make_node_work(in, lumps, format);
}
