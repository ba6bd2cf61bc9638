// A crew of threads kept for many short runs of work in a row: the chart locator's stages each share
// their items among the same threads instead of starting threads of their own, which on a busy
// machine takes longer than some of those stages' work.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/shell/run_in_order.h"

namespace lumik {

class JobCrew {
public:
    // A crew keeps no more threads than this, however many jobs are asked for: the locator's runs have
    // fewer items, and a thread more would only wait.
    static constexpr unsigned largestCrew = 128;

    // jobs threads in all, the caller's among them (0: one per core; at most largestCrew). A number of
    // jobs given where a crew is asked for makes a crew for that one call.
    JobCrew(unsigned jobs)  // NOLINT(google-explicit-constructor)
        : threads_(startThreads(std::min(jobsFor(jobs), largestCrew) - 1, [this] { serve(); })) {
        jobs_ = static_cast<unsigned>(threads_.size()) + 1;
    }
    JobCrew(const JobCrew&) = delete;
    JobCrew& operator=(const JobCrew&) = delete;
    ~JobCrew() {
        {
            const std::lock_guard<std::mutex> held(lock_);
            closing_ = true;
        }
        wake_.notify_all();
        threads_.clear();  // joined before the lock and the signals they wait on go
    }

    // The threads it has, the caller's among them.
    unsigned jobs() const { return jobs_; }

    // As lumik::runInOrder: work(i) for i = 0 .. count - 1 on the caller and whichever threads of the
    // crew are free, the results in order, and the first failure in the items' order thrown once
    // every thread has stopped. A run asked for from within another's work takes the crew's threads
    // that are free once every item of the runs before it has started.
    template <typename Result, typename Work>
    std::vector<Result> runInOrder(std::size_t count, Work work) const {
        SharedItems<Result, Work> items(count, work);
        if (threads_.empty() || count < 2) {
            items.take();
        } else {
            const std::function<void()> take = [&items] { items.take(); };
            const std::function<bool()> open = [&items] { return items.open(); };
            Run run{&take, &open};
            {
                const std::lock_guard<std::mutex> held(lock_);
                runs_.push_back(&run);
            }
            wake_.notify_all();
            items.take();
            // No thread joins the run once it is off the list; those that joined finish their items.
            std::unique_lock<std::mutex> held(lock_);
            runs_.erase(std::find(runs_.begin(), runs_.end(), &run));
            done_.wait(held, [&] { return run.helpers == 0; });
        }
        return items.results();
    }

private:
    // A run under way: its items are taken one by one by its caller and its helpers.
    struct Run {
        const std::function<void()>* take;
        const std::function<bool()>* open;
        std::size_t helpers = 0;
    };

    // The first run that still has items to take: a run's items all start before those of the runs
    // within their work, which are shorter.
    Run* open() const {
        for (Run* run : runs_)
            if ((*run->open)()) return run;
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
            (*run->take)();
            {
                const std::lock_guard<std::mutex> held(lock_);
                --run->helpers;
            }
            done_.notify_all();
        }
    }

    unsigned jobs_ = 1;
    mutable std::mutex lock_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable done_;
    mutable std::vector<Run*> runs_;
    bool closing_ = false;
    // Started last, once every member their work waits on is there; joined in the destructor.
    std::vector<std::jthread> threads_;
};

}  // namespace lumik
