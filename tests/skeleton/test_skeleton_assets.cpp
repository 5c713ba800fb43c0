// The generated johar skeletons must load cleanly and hold the two animations the closing
// scene plays, with every attachment found in its atlas.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/skeleton/skeleton_animation.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(SkeletonAssets, JoharSkeletonsLoadWithBothAnimations) {
  const fs::path dir = testsupport::assetDir();
  if (!fs::exists(dir / "johar_back.json")) GTEST_SKIP() << "no generated skeletons in " << dir;
  testsupport::LogCapture log;
  for (const char* base : {"johar_back", "johar_front"}) {
    auto s = eng::SkeletonAnimation::create((dir / (std::string(base) + ".json")).string(),
                                            (dir / (std::string(base) + ".atlas")).string(), 1.f);
    ASSERT_TRUE(s->isValid()) << base;
    int found = 0;
    for (const auto& [name, duration] : s->animations()) {
      if (name == "animation1" || name == "animation2") {
        ++found;
        EXPECT_GT(duration, 0.f) << base << " " << name;
      }
    }
    EXPECT_EQ(found, 2) << base;
    EXPECT_TRUE(s->setAnimation(0, "animation1", false)) << base;
    EXPECT_TRUE(s->addAnimation(0, "animation2", true, 0.f)) << base;
  }
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
