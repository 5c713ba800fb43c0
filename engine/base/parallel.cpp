// Jobs are handed out one at a time from a shared counter, so a few slow jobs (large
// pictures) do not leave the other threads idle behind a fixed split.
#include "engine/base/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/log.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VELMORA_NO_THREADS 1
#endif

namespace eng {

bool threadsAvailable() {
#ifdef VELMORA_NO_THREADS
  return false;
#else
  return std::thread::hardware_concurrency() > 1;
#endif
}

namespace {

size_t threadsFor(size_t count, unsigned maxThreads) {
#ifndef VELMORA_NO_THREADS
  if (threadsAvailable()) {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<size_t>(count, maxThreads ? std::min(maxThreads, cores) : cores);
  }
#endif
  return 1;
}

// Starts up to `extra` threads running `work`; fewer when the system refuses more.
template <class Work>
void startHelpers(std::vector<std::thread>& helpers, size_t extra, Work& work) {
#ifndef VELMORA_NO_THREADS
  helpers.reserve(extra);
  try {
    for (size_t t = 0; t < extra; ++t) helpers.emplace_back(work);
  } catch (const std::system_error& e) {
    // The jobs still all run, on fewer threads.
    log("parallel: could only start %zu of %zu threads (%s)", helpers.size() + 1, extra + 1, e.what());
  }
#endif
}

}  // namespace

void parallelFor(size_t count, const std::function<void(size_t)>& job, unsigned maxThreads) {
  if (count == 0) return;
  const size_t threads = threadsFor(count, maxThreads);
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
  };
  std::vector<std::thread> helpers;
  startHelpers(helpers, threads - 1, work);
  work();
  for (auto& h : helpers) h.join();
}

void parallelForEach(size_t count, const std::function<void(size_t)>& job, const std::function<void(size_t)>& done,
                     unsigned maxThreads) {
  if (count == 0) return;
  const size_t threads = threadsFor(count, maxThreads);
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) {
      job(i);
      done(i);
    }
    return;
  }
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<size_t> finished;
  auto work = [&] {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      job(i);
      {
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(i);
      }
      ready.notify_one();
    }
  };
  // The calling thread only consumes while helpers are busy; one helper per other core.
  std::vector<std::thread> helpers;
  startHelpers(helpers, threads > 2 ? threads - 1 : threads, work);
  size_t consumed = 0;
  std::vector<size_t> batch;
  while (consumed < count) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (finished.empty() && helpers.empty()) {
        lock.unlock();
        work();   // no helper started: everything here
        continue;
      }
      ready.wait(lock, [&] { return !finished.empty(); });
      batch.swap(finished);
    }
    for (size_t i : batch) done(i);
    consumed += batch.size();
    batch.clear();
  }
  for (auto& h : helpers) h.join();
}

}  // namespace eng
