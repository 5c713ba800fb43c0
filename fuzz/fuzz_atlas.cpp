// Feeds arbitrary text to the texture atlas reader and checks what it accepts.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/skeleton/atlas.h"

// Parses the input as an atlas and gives up quietly when the reader marks it invalid. An accepted
// atlas must have a page, and each region must name an existing page, have a positive size and
// yield texture coordinates within 0 to 1; a trap aborts the process so the fuzzer records the
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const eng::Atlas a = eng::parseAtlas(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.atlas");
  if (!a.valid) return 0;
  if (a.pages.empty()) __builtin_trap();
  volatile float sum = 0.f;
  for (const eng::AtlasRegion& r : a.regions) {
    if (r.page < 0 || size_t(r.page) >= a.pages.size() || r.width <= 0 || r.height <= 0) __builtin_trap();
    const eng::AtlasPage& p = a.pages[size_t(r.page)];
    const eng::RegionUVs uv = eng::regionUVs(r, p.width, p.height);
    for (int k = 0; k < 4; ++k) {
      if (p.width > 0 && (uv.u[k] < 0.f || uv.u[k] > 1.f)) __builtin_trap();
      if (p.height > 0 && (uv.v[k] < 0.f || uv.v[k] > 1.f)) __builtin_trap();
      sum = sum + uv.u[k] + uv.v[k];
    }
    // Only a null result traps, so regions sharing a name may resolve to either one.
    if (a.findRegion(r.name) == nullptr) __builtin_trap();
  }
  return 0;
}
