// Threads that share one large map's node work: started once for the map, then given each step
// of the work in turn, with the thread that started them working beside them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct WorkCrew {
    std::vector<std::thread> helpers;
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* work = nullptr;
    uint64_t round = 0;   // one for each step given
    bool open = false;    // helpers may still join this step
    std::size_t busy = 0; // helpers that joined this step and are still on it
    bool stopping = false;
    std::exception_ptr thrown;

    WorkCrew() = default;
    WorkCrew(const WorkCrew&) = delete;
    WorkCrew& operator=(const WorkCrew&) = delete;
    ~WorkCrew(); // ends the helpers
};

// Starts up to threads - 1 helpers: fewer when the system gives fewer.
void start_crew(WorkCrew& crew, unsigned threads);
// Runs work on this thread and on every helper free to join before this thread is through with
// it, which share it out through work's own counters; returns once all that joined are done, so
// a helper slow to wake never holds up a step. The first exception any of them threw is thrown
// here. Without a crew, work runs here alone.
void run_on_crew(WorkCrew* crew, const std::function<void()>& work);
// How many threads run_on_crew runs work on.
std::size_t crew_size(const WorkCrew* crew);
// How many stretches share_out cuts work into: enough that one slow stretch does not keep the
// other threads waiting, and one without a crew.
std::size_t stretches_for(const WorkCrew* crew);
// Calls work(stretch, begin, end) for each of stretches_for(crew) stretches of [0, count), in
// order of their start, shared among the crew.
void share_out(WorkCrew* crew, std::size_t count,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work);
