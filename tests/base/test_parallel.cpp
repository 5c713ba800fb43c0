// Parallel jobs: every job runs exactly once whatever the thread count, and the results are
// handed to the calling thread one by one as they finish.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/parallel.h"

namespace {

struct Case {
  size_t count;
  unsigned maxThreads;
};
constexpr Case kCases[] = {{0, 0}, {1, 0}, {3, 1}, {7, 2}, {200, 0}, {200, 3}};

TEST(Parallel, EveryJobRunsExactlyOnce) {
  for (const Case& c : kCases) {
    std::vector<std::atomic<int>> runs(c.count);
    eng::parallelFor(c.count, [&](size_t i) { runs[i].fetch_add(1); }, c.maxThreads);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << c.count << " jobs, job " << i;
  }
}

TEST(Parallel, EachResultReachesTheCallingThreadOnceAfterItsJob) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const Case& c : kCases) {
    std::vector<std::atomic<int>> finished(c.count);
    std::vector<int> consumed(c.count, 0);
    bool everyDoneOnCaller = true, everyDoneAfterItsJob = true;
    eng::parallelForEach(
        c.count, [&](size_t i) { finished[i].store(1); },
        [&](size_t i) {
          everyDoneOnCaller = everyDoneOnCaller && std::this_thread::get_id() == caller;
          everyDoneAfterItsJob = everyDoneAfterItsJob && finished[i].load() == 1;
          ++consumed[i];
        },
        c.maxThreads);
    EXPECT_TRUE(everyDoneOnCaller) << c.count;
    EXPECT_TRUE(everyDoneAfterItsJob) << c.count;
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(consumed[i], 1) << c.count << " jobs, result " << i;
  }
}

TEST(Parallel, SeveralThreadsWorkAtOnceWhereTheMachineHasThem) {
  if (!eng::threadsAvailable()) GTEST_SKIP() << "one core: every job runs on the calling thread";
  // Two jobs that each wait for the other to start can only finish side by side.
  std::atomic<int> started{0};
  std::atomic<bool> overlapped{true};
  eng::parallelFor(2, [&](size_t) {
    started.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (started.load() < 2)
      if (std::chrono::steady_clock::now() > deadline) {
        overlapped = false;
        return;
      }
  }, 2);
  EXPECT_TRUE(overlapped.load());
}

}  // namespace
