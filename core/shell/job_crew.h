// A crew of threads kept for many short runs of work in a row: the chart locator's stages each share
// their items among the same threads instead of starting threads of their own, which on a busy
// machine takes longer than some of those stages' work.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/shell/run_in_order.h"

namespace lumik {

class JobCrew {
public:
    // jobs threads in all, the caller's among them (0: one per core). A number of jobs given where a
    // crew is asked for makes a crew for that one call.
    JobCrew(unsigned jobs) : jobs_(jobsFor(jobs)) {  // NOLINT(google-explicit-constructor)
        for (unsigned t = 1; t < jobs_; ++t) threads_.emplace_back([this] { serve(); });
    }
    JobCrew(const JobCrew&) = delete;
    JobCrew& operator=(const JobCrew&) = delete;
    ~JobCrew() {
        {
            const std::lock_guard<std::mutex> held(lock_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    unsigned jobs() const { return jobs_; }

    // As lumik::runInOrder: work(i) for i = 0 .. count - 1 on the caller and whichever threads of the
    // crew are free, the results in order, and the first failure in the items' order thrown once
    // every thread has stopped. A run asked for from within another's work takes the threads that
    // run leaves free.
    template <typename Result, typename Work>
    std::vector<Result> runInOrder(std::size_t count, Work work) const {
        std::vector<Result> results(count);
        std::vector<std::exception_ptr> failures(count);
        std::atomic<std::size_t> next{0};
        const std::function<void()> share = [&]() {
            for (std::size_t i = next++; i < count; i = next++) {
                try {
                    results[i] = work(i);
                } catch (...) {
                    failures[i] = std::current_exception();
                    next = count;
                }
            }
        };
        if (threads_.empty() || count < 2) {
            share();
        } else {
            Run run{&share, &next, count};
            {
                const std::lock_guard<std::mutex> held(lock_);
                runs_.push_back(&run);
            }
            wake_.notify_all();
            share();
            // No thread joins the run once it is off the list; those that joined finish their items.
            std::unique_lock<std::mutex> held(lock_);
            runs_.erase(std::find(runs_.begin(), runs_.end(), &run));
            done_.wait(held, [&] { return run.helpers == 0; });
        }
        for (const std::exception_ptr& failure : failures) {
            if (failure) std::rethrow_exception(failure);
        }
        return results;
    }

private:
    // A run under way: its items are taken one by one from `next` by its caller and its helpers.
    struct Run {
        const std::function<void()>* share;
        const std::atomic<std::size_t>* next;
        std::size_t count;
        std::size_t helpers = 0;
    };

    // The first run that still has items to take: a run's items all start before those of the runs
    // within their work, which are shorter.
    Run* open() const {
        for (Run* run : runs_)
            if (*run->next < run->count) return run;
        return nullptr;
    }

    void serve() const {
        for (;;) {
            Run* run = nullptr;
            {
                std::unique_lock<std::mutex> held(lock_);
                wake_.wait(held, [&] { return closing_ || (run = open()) != nullptr; });
                if (closing_) return;
                ++run->helpers;
            }
            (*run->share)();
            {
                const std::lock_guard<std::mutex> held(lock_);
                --run->helpers;
            }
            done_.notify_all();
        }
    }

    unsigned jobs_;
    std::vector<std::thread> threads_;
    mutable std::mutex lock_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable done_;
    mutable std::vector<Run*> runs_;
    bool closing_ = false;
};

}  // namespace lumik
