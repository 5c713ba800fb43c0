#include "web/services.h"

#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "shell/NativeInterface.h"

namespace web {
namespace {

constexpr const char* kCapture = "my_image.jpg";

// The picture as a file the browser saves: a link with a download name, clicked.
EM_JS(int, velmora_offer_download, (const char* path, const char* name), {
  try {
    const bytes = FS.readFile(UTF8ToString(path));
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/jpeg'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    Module['velmoraDownloads'] = (Module['velmoraDownloads'] || []).concat([a.download]);
    return 1;
  } catch (e) {
    console.log('gallery: cannot offer ' + UTF8ToString(path) + ': ' + e);
    return 0;
  }
});

// The Web Share API with the picture as a file, where the browser can share files.
EM_JS(int, velmora_share_file, (const char* path, const char* name), {
  try {
    if (!navigator.share || !navigator.canShare) return 0;
    const file = new File([FS.readFile(UTF8ToString(path))], UTF8ToString(name), {type: 'image/jpeg'});
    if (!navigator.canShare({files: [file]})) return 0;
    navigator.share({files: [file], title: 'Velmora 2'}).catch((e) => console.log('share: ' + e));
    return 1;
  } catch (e) {
    console.log('share: ' + e);
    return 0;
  }
});

EM_JS(void, velmora_show_note, (const char* title, const char* text), {
  const note = document.getElementById('note');
  if (!note) return;
  note.textContent = UTF8ToString(title) + ': ' + UTF8ToString(text);
  note.hidden = false;
  clearTimeout(note.velmoraTimer);
  note.velmoraTimer = setTimeout(() => { note.hidden = true; }, 4000);
});

// Runs `work` on the main thread at the next step, as the game expects its callbacks.
void atNextStep(std::function<void()> work) {
  if (eng::Engine* engine = eng::Engine::tryGet())
    engine->director().runOnMainThread(std::move(work));
  else
    work();
}

std::string pictureName(int n) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  return "velmora2-" + std::string(stamp) + "-" + std::to_string(n) + ".jpg";
}

}  // namespace

WebServices::WebServices(ServicesConfig config) : config_(std::move(config)) {}

WebServices::~WebServices() { hostRegistry().clear(); }

void WebServices::registerAll() {
  using hostmethod::Id;
  HostRegistry& registry = hostRegistry();
  auto add = [&registry](const Id& id, HostMethod method) { registry.registerMethod(id.name, id.signature, std::move(method)); };
  auto text = [](const std::vector<HostValue>& args, size_t i) -> std::string {
    if (i < args.size())
      if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
  };

  add(hostmethod::kGetCashPath, [this](const std::vector<HostValue>&) { return HostValue{config_.cacheDir}; });
  // The archive is a desktop concern: the page brought the files themselves.
  add(hostmethod::kUnzipResources, [this](const std::vector<HostValue>&) {
    const bool ok = packInPlace();
    eng::log("unpack: %s", ok ? "the asset pack is in place" : "the asset pack is missing");
    NativeInterface::nativeUnzipCallBack(ok);
    return HostValue{};
  });
  add(hostmethod::kSaveImageToLibrary, [this](const std::vector<HostValue>&) {
    saveToGallery();
    return HostValue{};
  });
  add(hostmethod::kOpenShare, [this](const std::vector<HostValue>&) {
    share();
    return HostValue{};
  });
  add(hostmethod::kShowMoreButton, [this](const std::vector<HostValue>& args) {
    int32_t which = 2;
    if (!args.empty())
      if (auto* v = std::get_if<int32_t>(&args[0])) which = *v;
    more_.show(which);
    return HostValue{};
  });
  add(hostmethod::kHideMoreButton, [this](const std::vector<HostValue>&) {
    more_.hide();
    return HostValue{};
  });
  add(hostmethod::kAnalyticsScreen, [text](const std::vector<HostValue>& args) {
    eng::log("analytics: screen %s", text(args, 0).c_str());
    return HostValue{};
  });
  add(hostmethod::kShowRatePrompt, [](const std::vector<HostValue>&) {
    eng::log("rating: the player was asked for a rating");
    return HostValue{};
  });
  add(hostmethod::kStartServices, [](const std::vector<HostValue>&) {
    eng::log("platform services: crash reports, rating prompt and analytics started (log only in the browser)");
    return HostValue{};
  });
  add(hostmethod::kMessageBox, [this, text](const std::vector<HostValue>& args) {
    message(text(args, 1), text(args, 0));
    return HostValue{};
  });
}

bool WebServices::packInPlace() const {
  std::error_code failed;
  return std::filesystem::is_directory(config_.cacheDir, failed) &&
         !std::filesystem::is_empty(config_.cacheDir, failed) && !failed;
}

void WebServices::message(const std::string& title, const std::string& text) {
  eng::log("message box: %s: %s", title.c_str(), text.c_str());
  std::printf("message: %s: %s\n", title.c_str(), text.c_str());
  std::fflush(stdout);
  velmora_show_note(title.c_str(), text.c_str());
}

void WebServices::saveToGallery() {
  const std::string capture = config_.writableDir + "/" + kCapture;
  const bool ok = velmora_offer_download(capture.c_str(), pictureName(++saved_).c_str()) != 0;
  if (ok) eng::log("gallery: offered %s as a download", capture.c_str());
  atNextStep([ok] { NativeInterface::nativeImageDownloaded(ok); });
}

void WebServices::share() {
  const std::string capture = config_.writableDir + "/" + kCapture;
  const std::string name = pictureName(++saved_);
  if (velmora_share_file(capture.c_str(), name.c_str())) return;
  const bool ok = velmora_offer_download(capture.c_str(), name.c_str()) != 0;
  atNextStep([this, ok, name] {
    if (!ok)
      message("Share", "The picture could not be copied for sharing.");
    else
      message("Share", "This browser cannot share pictures. Your picture is downloaded as " + name);
  });
}

}  // namespace web
