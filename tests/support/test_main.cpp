#include <gtest/gtest.h>

#include <cstdlib>

// Mesa's drivers, fontconfig and SDL keep allocations until exit, which LeakSanitizer reports
// from modules it cannot name (so suppressions cannot match them). Memory errors are still
// caught by AddressSanitizer; leak checking is off for the test executables.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  // Tests never open a real window or sound device.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
