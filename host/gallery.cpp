#include "host/gallery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "host/posix_io.h"

namespace host {
namespace {

constexpr int kMaxTries = 10000;

}  // namespace

std::string picturesFolder(const EnvLookup& env) {
  const char* pictures = env("XDG_PICTURES_DIR");
  if (pictures && *pictures) return std::string(pictures) + "/Velmora2";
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      eng::log("gallery: cannot create %s: %s", path.c_str(), std::strerror(errno));
      return {};
    }
    const bool ok = writeAll(fd, data->data(), data->size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      eng::log("gallery: cannot write %s", path.c_str());
      ::unlink(path.c_str());
      return {};
    }
    return path;
  }
  eng::log("gallery: no free name left in %s for %s", folder.c_str(), stamp);
  return {};
}

}  // namespace host
