/*
 * Carries out what the game asks of its desktop host: unpacking resources, copying a picture to
 * the gallery, showing messages and stepping the view scale. registerAll() hands the game closures
 * that call back into HostServices, so the registry must be cleared before the object goes. An
 * unpack runs on a worker thread, which leaves a failure behind for handleStartFailure() to pick
 * up on the main thread, where the player is asked and a retry starts another worker. The flag
 * cancel_ is shared by the workers and the waiting code; once raised it stays raised, and unzip()
 * then does nothing.
 */
#include "host/services.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "host/gallery.h"
#include "host/host_methods.h"
#include "shell/NativeInterface.h"

namespace host {
namespace {

constexpr float kScaleCycle[] = {1.0f, 0.9f, 0.8f};
constexpr const char* kCapture = "my_image.jpg";

// Runs `work` on the main thread at the next step, or at once when no engine runs.
// The one way a message reaches the output: every byte that is not printable escaped, as in
// the log, since a message quotes paths and archive entries that anyone may have named.
void printMessage(std::ostream& out, const std::string& title, const std::string& text) {
  out << "message: " << eng::escapeUnprintable(title) << ": " << eng::escapeUnprintable(text) << std::endl;
}

// With no engine the work has finished when this returns; with one it may run later, so closures
// passed here hold copies of the caller's locals, not references.
void onMainThread(std::function<void()> work) {
  if (eng::Engine* engine = eng::Engine::tryGet())
    engine->director().runOnMainThread(std::move(work));
  else
    work();
}

}  // namespace

// --- the services -----------------------------------------------------------------------------

HostServices::HostServices(ServicesConfig config) : config_(std::move(config)) {
  // The stream is borrowed, not owned: one passed in must outlive this object.
  if (!config_.out) config_.out = &std::cout;
  if (!config_.clock) config_.clock = [] { return std::time(nullptr); };
}

HostServices::~HostServices() {
  // Workers use this object's members, so they are joined before anything is torn down; the
  // registry follows because its closures hold `this`.
  cancelWork();
  hostRegistry().clear();
}

void HostServices::cancelWork() {
  cancel_ = true;
  waitForWorkers();
}

void HostServices::waitForWorkers(const std::function<bool()>& stopAsked, std::chrono::steady_clock::time_point until) {
  // Without stopAsked this loop is skipped, so `until` has no effect and the call goes straight to
  // the joins.
  while (stopAsked && running_ > 0) {
    if (stopAsked()) {
      cancel_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= until) return;   // still running: joined later
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The threads are moved out under the lock and joined outside it, so a long join does not block
  // unzip(), which takes the same mutex.
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    workers.swap(workers_);
  }
  for (std::thread& t : workers)
    if (t.joinable()) t.join();
}

void HostServices::registerAll() {
  HostMethodHandlers h;
  h.cachePath = [this] { return config_.cacheDir; };
  h.unzip = [this](const std::string& password) { unzip(password); };
  h.saveToGallery = [this] { saveToGallery(); };
  h.share = [this] { share(); };
  h.message = [this](const std::string& title, const std::string& text) { message(title, text); };
  h.moreButton = &more_;
  h.where = "on the desktop";
  registerHostMethods(std::move(h));
}

void HostServices::message(const std::string& title, const std::string& text) {
  eng::log("message box: %s: %s", title.c_str(), text.c_str());
  if (config_.headless || !window_) {
    printMessage(*config_.out, title, text);
    return;
  }
  const std::string wrapped = wrapForBox(text);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), wrapped.c_str(), static_cast<SDL_Window*>(window_));
}

void HostServices::unzip(const std::string& password) {
  if (cancel_) return;   // quitting
  const std::string archive = config_.archive, dir = config_.cacheDir;
  // The worker gets copies of the paths, password and options, but options.cancel points at the
  // member, so this object must outlive the thread.
  UnpackOptions options(config_.limits);
  options.threads = config_.unpackThreads;
  options.cancel = &cancel_;
  options.progress = config_.unpackProgress;
  std::lock_guard<std::mutex> lock(workersMutex_);
  password_ = password;
  // Counted before the thread exists, so a fast worker cannot decrement first and a waiter cannot
  // see zero too early.
  ++running_;
  workers_.emplace_back([this, archive, dir, password, options] {
    const UnpackResult r = unpackArchive(archive, dir, password, options);
    // A cancelled unpack is not recorded, so quitting does not raise the failure question. The
    // record is stored before the callback reports the result.
    if (!r.ok && r.failure != UnpackFailure::Cancelled) {
      std::lock_guard<std::mutex> failureLock(failureMutex_);
      failure_ = r;
    }
    NativeInterface::nativeUnzipCallBack(r.ok);
    // Comes after the callback, so running_ at zero means every started unpack has reported.
    --running_;
  });
}

std::string HostServices::startFailureText(UnpackFailure failure, const std::string& cacheDir,
                                           const std::string& archive, const std::string& detail) {
  switch (failure) {
    case UnpackFailure::NoSpace:
      return "There is not enough free space in " + cacheDir +
             " to unpack the game's pictures and sounds. Free some space, then try again.";
    case UnpackFailure::CannotWrite:
      return "The game cannot write its pictures and sounds into " + cacheDir +
             ". Make that folder writable (or start the game with --cache DIR), then try again.";
    case UnpackFailure::NoArchive:
      return "The game's resource archive " + archive +
             " is missing. Reinstall the game or start it with --archive FILE, then try again.";
    case UnpackFailure::Damaged:
    case UnpackFailure::None:
    case UnpackFailure::Cancelled:
      break;
  }
  // Reached by the kinds that break out of the switch; only this text includes the unpacker's own
  // detail.
  return "The game's resource archive " + archive + " cannot be unpacked (" + detail + "). Reinstall the game.";
}

bool HostServices::handleStartFailure() {
  std::optional<UnpackResult> failed;
  {
    std::lock_guard<std::mutex> lock(failureMutex_);
    // Swapping empties failure_, so each recorded failure is asked about once, and the lock is
    // released before a box can block.
    failed.swap(failure_);
  }
  if (!failed) return false;
  const std::string text = startFailureText(failed->failure, config_.cacheDir, config_.archive, failed->error);
  eng::log("start: the resources are not ready: %s", failed->error.c_str());
  // Printed here because ask() returns Quit without printing under this same condition.
  if (config_.headless || !window_) printMessage(*config_.out, kStartFailureTitle, text);
  const StartChoice choice = config_.askStartFailure ? config_.askStartFailure(kStartFailureTitle, text)
                                                     : ask(kStartFailureTitle, text);
  if (choice == StartChoice::Quit) {
    eng::log("start: the player chose to quit");
    return true;
  }
  eng::log("start: trying again");
  // The copy is made in its own scope because unzip() locks workersMutex_ again, and a std::mutex
  // must not be locked twice by one thread.
  std::string password;
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    password = password_;
  }
  unzip(password);
  return false;
}

StartChoice HostServices::ask(const std::string& title, const std::string& text) {
  if (config_.headless || !window_) return StartChoice::Quit;   // nobody to answer: the line is printed
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Try Again"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Quit"},
  };
  const std::string wrapped = wrapForBox(text);
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, static_cast<SDL_Window*>(window_), title.c_str(), wrapped.c_str(),
                               int(std::size(buttons)), buttons, nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    eng::log("start: no message box (%s): %s: %s", SDL_GetError(), title.c_str(), text.c_str());
    printMessage(*config_.out, title, text);
    return StartChoice::Quit;
  }
  // Only button id 1 means a retry; any other value counts as Quit.
  return pressed == 1 ? StartChoice::TryAgain : StartChoice::Quit;
}

void HostServices::saveToGallery() {
  // The copy is made on the calling thread; an empty path means it failed, and only the report
  // goes to the main thread.
  const std::string saved = copyToGallery(config_.writableDir + "/" + kCapture, config_.picturesDir, config_.clock());
  if (!saved.empty()) eng::log("gallery: saved %s", saved.c_str());
  const bool ok = !saved.empty();
  onMainThread([ok] { NativeInterface::nativeImageDownloaded(ok); });
}

void HostServices::share() {
  const std::string saved = copyToGallery(config_.writableDir + "/" + kCapture, config_.picturesDir, config_.clock());
  onMainThread([this, saved] {
    if (saved.empty())
      message("Share", "The picture could not be copied for sharing.");
    else
      message("Share", "This computer has no share sheet. Your picture is saved as " + saved);
  });
}

std::string wrapForBox(const std::string& text, size_t width) {
  // A width of 0 would make the cut below 0 long, and the loop would never shorten the word.
  width = std::max<size_t>(width, 1);
  struct Piece {
    std::string text;
    bool joined;   // the rest of a word broken across lines: no space before it
  };
  std::vector<Piece> pieces;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    bool joined = false;
    // Too long for a line: pieces ending at a '/' where one falls within the line, else cut.
    while (word.size() > width) {
      // The search starts at width - 1, so a piece including its slash still fits. A slash at
      // index 0 is ignored, as it would leave a lone "/" as a piece. With width 10, "see
      // /home/user/pic.png" gives "see", "/home/", "user/" and "pic.png", the last two joined, and
      // comes out as the lines "see /home/", "user/" and "pic.png".
      const size_t slash = word.rfind('/', width - 1);
      const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : width;
      pieces.push_back({word.substr(0, cut), joined});
      word.erase(0, cut);
      joined = true;
    }
    if (!word.empty()) pieces.push_back({word, joined});
  }
  std::string out, line;
  for (const Piece& piece : pieces) {
    const size_t gap = line.empty() || piece.joined ? 0 : 1;
    // The space counts towards the width, but is dropped when the piece moves to a new line.
    if (!line.empty() && line.size() + gap + piece.text.size() > width) {
      out += line + "\n";
      line.clear();
    } else if (gap) {
      line += ' ';
    }
    line += piece.text;
  }
  return out + line;
}

float HostServices::nextScaleRatio() {
  // The index starts at 0, so the first call returns 0.9, then 0.8, then 1.0 again.
  scaleIndex_ = (scaleIndex_ + 1) % static_cast<int>(std::size(kScaleCycle));
  return kScaleCycle[scaleIndex_];
}

void HostServices::deliverScaleRatio(float ratio) {
  // Joined at once, so the caller blocks until the callback has returned.
  std::thread([ratio] { NativeInterface::getScaleRatio(ratio); }).join();
}

}  // namespace host
