// Every particle description the asset generator writes must read cleanly: no damaged file,
// no warning, something to emit, and an embedded texture (when there is one) that decodes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/particles/particle_config.h"
#include "engine/render/image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(ParticleAssets, EveryGeneratedDescriptionReadsCleanly) {
  const fs::path dir = testsupport::assetDir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no generated assets in " << dir;
  testsupport::LogCapture log;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".plist") continue;
    ++files;
    const std::string text = testsupport::readFile(entry.path());
    const std::string name = entry.path().filename().string();
    const eng::ParticleConfig c = eng::parseParticleConfig(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
    EXPECT_TRUE(c.valid) << name;
    EXPECT_GT(c.maxParticles, 0) << name;
    EXPECT_GT(c.emissionRate, 0.f) << name;
    EXPECT_GT(c.life + c.lifeVariance, 0.f) << name;
    EXPECT_FALSE(c.textureFileName.empty() && c.textureImage.empty()) << name << " has no texture";
    if (!c.textureImage.empty()) {
      EXPECT_FALSE(eng::decodeImage(c.textureImage.data(), c.textureImage.size(), name).empty()) << name;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
