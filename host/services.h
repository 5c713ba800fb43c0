// The desktop host's services behind the game's named host methods: the unpacking directory
// and the unpack (on a worker thread), the gallery and the share (a folder of the user's
// pictures), the more-games button (drawn by the host over the game), message boxes, and
// log lines for analytics, the rating prompt and the platform services.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/math.h"
#include "host/more_button.h"
#include "host/unpack.h"

namespace host {

struct ServicesConfig {
  std::string cacheDir;
  std::string archive;
  std::string writableDir;     // where the game writes "my_image.jpg"
  std::string picturesDir;     // the gallery folder
  bool headless = false;       // messages as lines on `out` instead of boxes
  UnpackLimits limits;
  std::ostream* out = nullptr; // defaults to stdout
  std::function<std::time_t()> clock;   // defaults to the wall clock
};

class HostServices {
 public:
  explicit HostServices(ServicesConfig config);
  ~HostServices();   // waits for the workers, then takes the methods out of the registry
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // Fills the game's host registry with every method this host offers.
  void registerAll();
  void setWindow(void* sdlWindow) { window_ = sdlWindow; }

  // Blocks until every unpack started so far has called back.
  void waitForWorkers();
  MoreButton& moreButton() { return more_; }
  const ServicesConfig& config() const { return config_; }

  // The host's own message: a box in a window, "message: TITLE: TEXT" when headless.
  void message(const std::string& title, const std::string& text);

  // The S key's cycle of view scales, 1.0 -> 0.9 -> 0.8 -> 1.0; returns the next.
  float nextScaleRatio();
  // The host's scale callback, always delivered from a thread of its own.
  static void deliverScaleRatio(float ratio);

 private:
  void unzip(const std::string& password);
  void saveToGallery();
  void share();

  ServicesConfig config_;
  void* window_ = nullptr;
  MoreButton more_;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  int scaleIndex_ = 0;
};

}  // namespace host
