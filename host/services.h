// The desktop host's services behind the game's named host methods: the unpacking directory
// and the unpack (on a worker thread), the gallery and the share (a folder of the user's
// pictures), the more-games button (drawn by the host over the game), message boxes, and
// log lines for analytics, the rating prompt and the platform services.
//
// A start never leaves the player on the splash without a word: when the resources cannot be
// made ready (no archive, no space, a folder that cannot be written, a damaged archive) the
// host says what failed and asks whether to try again or quit — a box with "Try Again" and
// "Quit" in a window; headless, the message line and the answer Quit. Quitting (the window
// closed, a signal, the end of a script) cancels a running unpack, which then leaves nothing
// half-written.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/math.h"
#include "host/more_button.h"
#include "host/unpack.h"

namespace host {

// The player's answer when the resources cannot be made ready.
enum class StartChoice { TryAgain, Quit };
using StartFailureQuestion = std::function<StartChoice(const std::string& title, const std::string& text)>;

struct ServicesConfig {
  std::string cacheDir;
  std::string archive;
  std::string writableDir;     // where the game writes "my_image.jpg"
  std::string picturesDir;     // the gallery folder
  bool headless = false;       // messages as lines on `out` instead of boxes
  UnpackLimits limits;
  std::ostream* out = nullptr; // defaults to stdout
  std::function<std::time_t()> clock;   // defaults to the wall clock
  // Asks the player after a failed start; the default is the box in a window and Quit when
  // headless (the message line is printed either way when headless).
  StartFailureQuestion askStartFailure;
  unsigned unpackThreads = 0;                           // see UnpackOptions::threads
  std::function<void(uint64_t filesDone)> unpackProgress;   // observes the unpack's worker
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

  // Blocks until every unpack started so far has called back. When `stopAsked` turns true
  // first, the work is cancelled (an unpack stops between entries) and then waited for.
  // At `until` the wait gives up and the work goes on (a caller with a bound on real time).
  void waitForWorkers(const std::function<bool()>& stopAsked = {},
                      std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
  // Stops a running unpack at its next read (it removes its staging folder and writes no
  // stamp), then waits for the workers. Every later unpack request is refused.
  void cancelWork();
  // On the main thread, once a frame: a failed unpack is put to the player. Try again starts
  // a new unpack; true when the player chose to quit.
  bool handleStartFailure();
  static constexpr const char* kStartFailureTitle = "Velmora 2 cannot start";
  // What the player is told for each kind of failure.
  static std::string startFailureText(UnpackFailure failure, const std::string& cacheDir, const std::string& archive,
                                      const std::string& detail);
  MoreButton& moreButton() { return more_; }
  const ServicesConfig& config() const { return config_; }

  // The host's own message: a box in a window (its text wrapped by wrapForBox), "message:
  // TITLE: TEXT" when headless.
  void message(const std::string& title, const std::string& text);

  // The S key's cycle of view scales, 1.0 -> 0.9 -> 0.8 -> 1.0; returns the next.
  float nextScaleRatio();
  // The host's scale callback, always delivered from a thread of its own.
  static void deliverScaleRatio(float ratio);

 private:
  void unzip(const std::string& password);
  StartChoice ask(const std::string& title, const std::string& text);
  void saveToGallery();
  void share();

  ServicesConfig config_;
  void* window_ = nullptr;
  MoreButton more_;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> running_{0};   // unpacks that have not called back yet
  std::mutex failureMutex_;
  std::optional<UnpackResult> failure_;   // the last failed unpack, until the main thread asks
  std::string password_;                  // for trying again
  int scaleIndex_ = 0;
};

// A message box's text in lines of at most `width` characters, broken at spaces; a word
// longer than a line (a picture's path) is broken after a '/' where it has one. A box sizes
// itself to its longest line, and one line of a long path made it wider than the screen.
constexpr size_t kMessageLineWidth = 60;
std::string wrapForBox(const std::string& text, size_t width = kMessageLineWidth);

}  // namespace host
