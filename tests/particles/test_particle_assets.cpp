// Every particle description the asset generator writes must read cleanly: no damaged file,
// no warning, something to emit, and an embedded texture (when there is one) that decodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/particles/particle_config.h"
#include "engine/render/image.h"

namespace fs = std::filesystem;

namespace {

std::string assetDir() {
  const char* env = std::getenv("VELMORA_ASSET_DIR");
  return env ? env : VELMORA_ASSET_DIR;
}

TEST(ParticleAssets, EveryGeneratedDescriptionReadsCleanly) {
  const fs::path dir = assetDir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no generated assets in " << dir;
  std::vector<std::string> lines;
  const eng::LogSink previous = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".plist") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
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
  eng::setLogSink(previous);
  EXPECT_GT(files, 0);
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace
