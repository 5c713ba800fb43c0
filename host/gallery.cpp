#include "host/gallery.h"

#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace host {
namespace {

constexpr int kMaxTries = 10000;

}  // namespace

std::string picturesFolder(const EnvLookup& env) {
  // The base-directory rules take only absolute paths; a relative one is ignored.
  const char* pictures = env("XDG_PICTURES_DIR");
  if (pictures && pictures[0] == '/') return std::string(pictures) + "/Velmora2";
  const char* home = env("HOME");
  return std::string(home && *home ? home : ".") + "/Pictures/Velmora2";
}

std::string copyToGallery(const std::string& source, const std::string& folder, std::time_t now) {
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
