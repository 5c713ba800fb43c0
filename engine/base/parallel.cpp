// Jobs are handed out one at a time from a shared counter, so a few slow jobs (large
// pictures) do not leave the other threads idle behind a fixed split.
#include "engine/base/parallel.h"

#include <algorithm>
#include <atomic>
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

void parallelFor(size_t count, const std::function<void(size_t)>& job, unsigned maxThreads) {
  if (count == 0) return;
  size_t threads = 1;
#ifndef VELMORA_NO_THREADS
  if (threadsAvailable()) {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = std::min<size_t>(count, maxThreads ? std::min(maxThreads, cores) : cores);
  }
#endif
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
  };
#ifndef VELMORA_NO_THREADS
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error& e) {
    // Fewer helpers than asked for; the jobs still all run.
    log("parallel: could only start %zu of %zu threads (%s)", helpers.size() + 1, threads, e.what());
  }
  work();
  for (auto& h : helpers) h.join();
#else
  work();
#endif
}

}  // namespace eng
