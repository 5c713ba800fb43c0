/*
 * Keeps the host's query in an atomic pointer.
 */
#include "engine/base/stop_request.h"

#include <atomic>

namespace eng {
namespace {

std::atomic<StopQuery> g_query{nullptr};

}  // namespace

void setStopQuery(StopQuery query) { g_query.store(query); }

bool stopRequested() {
  // Loaded once, so the pointer tested is the one called.
  const StopQuery query = g_query.load();
  return query && query();
}

}  // namespace eng
