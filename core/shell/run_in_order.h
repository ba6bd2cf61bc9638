// Running one piece of work per item on a few threads, the results in the items' order: the command
// line's photographs, and one photograph's cuts in the chart reading.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace lumik {

// Runs work(i) for i = 0 .. count - 1 on up to jobs threads (0: one per core) and returns the results
// in order. A failure that no result can hold (no work folder, say) ends the whole run, whatever the
// number of jobs: no new item starts, and the first failure in the items' order is thrown once every
// thread has stopped.
template <typename Result, typename Work>
std::vector<Result> runInOrder(std::size_t count, unsigned jobs, Work work) {
    std::vector<Result> results(count);
    jobs = jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, count));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures(count);
    auto worker = [&]() {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                results[i] = work(i);
            } catch (...) {
                failures[i] = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    return results;
}

}  // namespace lumik
