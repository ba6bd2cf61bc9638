// Running one piece of work per item on a few threads, the results in the items' order: the command
// line's photographs, and one photograph's cuts in the chart reading.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lumik {

// The threads a run takes: as many as asked, or one per core when 0 is asked.
inline unsigned jobsFor(unsigned asked) { return asked != 0 ? asked : std::max(1u, std::thread::hardware_concurrency()); }

// Up to `count` threads, each running its own copy of body; fewer (none at all) when the system gives
// no more, so that the work goes on on the threads there are. The threads are joined when the group
// goes, on every way out.
template <typename Body>
std::vector<std::jthread> startThreads(unsigned count, const Body& body) {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (unsigned t = 0; t < count; ++t) {
        try {
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            break;
        }
    }
    return threads;
}

// The items of one run shared by its threads: each thread takes the next item until none is left.
// A failure is kept in its item's place and ends the taking; results() throws the first failure in the
// items' order, once every thread has stopped, or gives the results in order.
template <typename Result, typename Work>
class SharedItems {
public:
    SharedItems(std::size_t count, Work& work) : count_(count), work_(work), results_(count), failures_(count) {}

    void take() {
        for (std::size_t i = next_++; i < count_; i = next_++) {
            try {
                results_[i] = work_(i);
            } catch (...) {
                failures_[i] = std::current_exception();
                next_ = count_;
            }
        }
    }
    // Whether an item is left to take.
    bool open() const { return next_ < count_; }
    std::vector<Result> results() {
        for (const std::exception_ptr& failure : failures_) {
            if (failure) std::rethrow_exception(failure);
        }
        return std::move(results_);
    }

private:
    std::size_t count_;
    Work& work_;
    std::atomic<std::size_t> next_{0};
    std::vector<Result> results_;
    std::vector<std::exception_ptr> failures_;
};

// Runs work(i) for i = 0 .. count - 1 on up to jobs threads (0: one per core) and returns the results
// in order. A failure that no result can hold (no work folder, say) ends the whole run, whatever the
// number of jobs: no new item starts, and the first failure in the items' order is thrown once every
// thread has stopped.
template <typename Result, typename Work>
std::vector<Result> runInOrder(std::size_t count, unsigned jobs, Work work) {
    jobs = jobsFor(jobs);
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, count));
    SharedItems<Result, Work> items(count, work);
    auto take = [&items] { items.take(); };
    {
        const std::vector<std::jthread> threads = startThreads(jobs > 1 ? jobs - 1 : 0, take);
        items.take();
    }
    return items.results();
}

// Runs work(i) as runInOrder does, on up to jobs threads (0: one per core), while the calling thread
// only watches: it calls watch(finished) once as the threads start, then every `interval` and
// whenever an item is finished, with the number finished so far. A false from watch stops the run: no new item starts, the running ones end.
// Returns the results of the items finished before the first one that was not (all of them when
// nothing stopped the run), in order; a failure is thrown as runInOrder throws it.
template <typename Result, typename Work, typename Watch>
std::vector<Result> runWatched(std::size_t count, unsigned jobs, Work work, Watch watch,
                               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    jobs = jobsFor(jobs);
    jobs = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(jobs, count)));
    std::vector<std::optional<Result>> results(count);
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    std::size_t finished = 0;
    unsigned running = jobs;
    auto worker = [&]() {
        for (std::size_t i = next++; i < count && !stop; i = next++) {
            try {
                results[i] = work(i);
            } catch (...) {
                failures[i] = std::current_exception();
                stop = true;
            }
            const std::lock_guard<std::mutex> held(lock);
            ++finished;
            changed.notify_one();
        }
        const std::lock_guard<std::mutex> held(lock);
        --running;
        changed.notify_one();
    };
    std::vector<std::jthread> threads = startThreads(jobs, worker);
    {
        std::unique_lock<std::mutex> held(lock);
        // Threads that could not be started run no worker; with none at all, this thread works alone
        // (it counts itself in, and its worker out).
        running -= jobs - static_cast<unsigned>(threads.size());
        if (threads.empty()) running = 1;
        std::size_t seen = 0;
        held.unlock();
        const bool started = watch(seen);
        held.lock();
        if (!started) stop = true;
        if (started && threads.empty()) {
            held.unlock();
            worker();
            watch(finished);
            held.lock();
        }
        while (started && running > 0) {
            changed.wait_for(held, interval, [&] { return finished != seen || running == 0; });
            seen = finished;
            held.unlock();
            const bool goOn = watch(seen);
            held.lock();
            if (!goOn) {
                stop = true;
                break;
            }
        }
    }
    threads.clear();  // joined
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    std::vector<Result> done;
    for (std::optional<Result>& result : results) {
        if (!result) break;
        done.push_back(std::move(*result));
    }
    return done;
}

}  // namespace lumik
