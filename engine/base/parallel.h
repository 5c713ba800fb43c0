// engine/base/parallel.h — runs independent jobs on several threads at once and returns when
// all are done. The calling thread takes jobs too. Where threads are unavailable (one core,
// or a browser build without pthreads) every job runs on the calling thread, in order.
// Depends on: the standard library only.
#pragma once

#include <cstddef>
#include <functional>

namespace eng {

// Calls job(0) .. job(count - 1), each exactly once, on at most `maxThreads` threads
// (0: one per core). Jobs must not throw.
void parallelFor(size_t count, const std::function<void(size_t index)>& job, unsigned maxThreads = 0);

// As parallelFor, and done(index) on the calling thread as each job finishes (in the order they
// finish), so results can be consumed while others are still being made. The calling thread
// runs jobs itself only when no result waits for it.
void parallelForEach(size_t count, const std::function<void(size_t index)>& job,
                     const std::function<void(size_t index)>& done, unsigned maxThreads = 0);

// Whether parallelFor can use more than the calling thread.
bool threadsAvailable();

}  // namespace eng
