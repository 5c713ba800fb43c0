/*
 * Checks that the bundle folder lies in the archive's own directory and that an empty archive path
 * gives an empty result.
 */
#include <gtest/gtest.h>

#include "host/runtime.h"

namespace {

TEST(BundleFolder, SitsBesideTheArchive) {
  const struct { const char* archive; const char* bundle; } cases[] = {
      {"/opt/velmora2/assets/resources.zip", "/opt/velmora2/assets/bundle"},
      {"/resources.zip", "/bundle"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::bundleFolderFor(c.archive), c.bundle) << c.archive;
}

}  // namespace
