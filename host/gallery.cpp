#include "host/gallery.h"

#include <algorithm>
#include <string_view>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "host/user_dirs.h"

namespace host {
namespace {

constexpr int kMaxTries = 10000;

// Every file the game writes into the data folder (through the engine's atomic writer): only
// their temporaries are the game's to sweep. The folder may hold the player's own files too.
constexpr const char* kDataFiles[] = {
    "UserDefault.xml",     // the settings
    "my_image.jpg",        // the capture the gallery and the share copy
    "lipsmakeup.png",      // the make-up's painted lips
    "eyebrowmakeup.png",   // and eyebrows
    "DressupGirl.png",     // the dress-up's picture of the bride
};

bool isDataFileName(const std::string& name) {
  return std::any_of(std::begin(kDataFiles), std::end(kDataFiles), [&](const char* ours) { return name == ours; });
}

}  // namespace

std::string picturesFolder(const EnvLookup& env) {
  // The base-directory rules take only absolute paths; a relative one is ignored.
  const char* pictures = env("XDG_PICTURES_DIR");
  if (pictures && pictures[0] == '/') return std::string(pictures) + "/Velmora2";
  const std::string home = homeFolder(env);
  return home.empty() ? std::string() : home + "/Pictures/Velmora2";
}

bool isGalleryName(const std::string& name) {
  // velmora2-YYYYMMDD-HHMMSS-N.jpg
  constexpr std::string_view kPrefix = "velmora2-", kSuffix = ".jpg";
  if (name.size() < kPrefix.size() + 17 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return false;
  const std::string_view rest = std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return rest[8] == '-' && rest[15] == '-' && digits(rest.substr(0, 8)) && digits(rest.substr(9, 6)) &&
         digits(rest.substr(16));
}

void removeStaleTemporaries(const std::string& dataDir, const std::string& picturesDir) {
  if (!dataDir.empty()) eng::FileUtils::removeStaleTemporaries(dataDir, isDataFileName);
  // The Pictures folder is the player's to fill too: only a gallery copy's temporary goes.
  if (!picturesDir.empty()) eng::FileUtils::removeStaleTemporaries(picturesDir, isGalleryName);
}

std::string copyToGallery(const std::string& source, const std::string& folder, std::time_t now) {
  if (folder.empty()) {
    eng::log("gallery: no Pictures folder (no home folder is known); %s not saved", source.c_str());
    return {};
  }
  auto data = eng::FileUtils::readFile(source);
  if (!data) {
    eng::log("gallery: cannot read %s", source.c_str());
    return {};
  }
  if (!eng::FileUtils::createDirectories(folder)) {
    eng::log("gallery: cannot make %s", folder.c_str());
    return {};
  }
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  for (int n = 1; n <= kMaxTries; ++n) {
    const std::string path = folder + "/velmora2-" + stamp + "-" + std::to_string(n) + ".jpg";
    // Written whole under a temporary name first, then given a name nothing stands at.
    const auto status = eng::FileUtils::writeFile(path, data->data(), data->size(), eng::FileUtils::WriteMode::CreateNew);
    if (status == eng::FileUtils::WriteStatus::Exists) continue;
    if (status != eng::FileUtils::WriteStatus::Written) {
      eng::log("gallery: cannot write %s", path.c_str());
      return {};
    }
    return path;
  }
  eng::log("gallery: no free name left in %s for %s", folder.c_str(), stamp);
  return {};
}

}  // namespace host
