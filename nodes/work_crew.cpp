/*
 * Runs one callable on several threads at once, step after step. run_on_crew publishes the step
 * under the mutex, wakes the helpers parked in help, does its own part, then closes the step and
 * waits for busy to fall to 0. Dividing the work is left to the callable; share_out does it with
 * one atomic counter. A crew carries one step at a time, since work, open and thrown are single
 * slots.
 */
#include "nodes/work_crew.hpp"

#include <atomic>
#include <system_error>
#include <utility>

namespace {

void keep_first_exception(WorkCrew& crew) {
    const std::lock_guard lock(crew.mutex);
    if (!crew.thrown)
        crew.thrown = std::current_exception();
}

void help(WorkCrew& crew) {
    uint64_t done = 0;
    std::unique_lock lock(crew.mutex);
    for (;;) {
        // A helper records each round it joins in done, so one that finishes early does not join
        // the same step again.
        crew.changed.wait(lock, [&] { return crew.stopping || (crew.open && crew.round != done); });
        if (crew.stopping)
            return;
        done = crew.round;
        ++crew.busy;
        // The callable belongs to run_on_crew's caller. Counting this helper in busy before
        // unlocking keeps that call from returning while the reference is in use.
        const std::function<void()>& work = *crew.work;
        lock.unlock();
        try {
            work();
        } catch (...) {
            keep_first_exception(crew);
        }
        lock.lock();
        if (--crew.busy == 0 && !crew.open)
            crew.changed.notify_all();
    }
}

} // namespace

WorkCrew::~WorkCrew() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
}

void start_crew(WorkCrew& crew, unsigned threads) {
    try {
        for (unsigned i = 1; i < threads; ++i)
            crew.helpers.emplace_back(help, std::ref(crew));
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the thread that runs the work does what they do not.
    }
}

void run_on_crew(WorkCrew* crew, const std::function<void()>& work) {
    if (!crew || crew->helpers.empty()) {
        work();
        return;
    }
    {
        const std::lock_guard lock(crew->mutex);
        crew->work = &work;
        crew->open = true;
        ++crew->round;
    }
    crew->changed.notify_all();
    try {
        work();
    } catch (...) {
        keep_first_exception(*crew);
    }
    std::unique_lock lock(crew->mutex);
    // Closing the step first keeps latecomers out, so busy can only fall while this thread waits.
    crew->open = false;
    crew->changed.wait(lock, [&] { return crew->busy == 0; });
    if (std::exception_ptr thrown = std::exchange(crew->thrown, nullptr)) {
        lock.unlock();
        std::rethrow_exception(thrown);
    }
}

std::size_t crew_size(const WorkCrew* crew) {
    return crew ? crew->helpers.size() + 1 : 1;
}

std::size_t stretches_for(const WorkCrew* crew) {
    constexpr std::size_t kStretchesPerThread = 8;
    return crew_size(crew) == 1 ? 1 : crew_size(crew) * kStretchesPerThread;
}

void share_out(WorkCrew* crew, std::size_t count,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    const std::size_t stretches = stretches_for(crew);
    std::atomic<std::size_t> next{0};
    run_on_crew(crew, [&] {
        // Neighbouring stretches share a bound, so nothing is skipped or done twice: 10 items in
        // 16 stretches begin [0, 0), [0, 1), [1, 1), some of them empty.
        for (std::size_t k; (k = next++) < stretches;)
            work(k, count * k / stretches, count * (k + 1) / stretches);
    });
}
