#include "web/services.h"

#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "host/host_methods.h"
#include "shell/NativeInterface.h"

namespace web {
namespace {

constexpr const char* kCapture = "my_image.jpg";

// The picture as a file the browser saves: a link with a download name, clicked.
EM_JS(int, velmora_offer_download, (const char* path, const char* name), {
  try {
    // Throws when the capture doesn't exist; the catch below turns that into a 0 for the caller.
    const bytes = FS.readFile(UTF8ToString(path));
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/jpeg'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    // The click only starts the download, so the URL has to stay valid for a while; revoking it at
    // once could break the save.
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
    // Having the share call doesn't mean files are accepted, so this asks about this very file.
    if (!navigator.canShare({files: [file]})) return 0;
    // The promise settles after this function has returned 1, so a cancelled or failed share is
    // only logged and never leads to the download fallback.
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

// How far a scene's packs are (the page's loader, shell.html): 1 ready, 0 to 1 on the way,
// below 0 failed. A page without the loader has everything.
EM_JS(float, velmora_pack_progress, (const char* scene), {
  const packs = Module['velmoraPacks'];
  return packs ? packs.progress(UTF8ToString(scene)) : 1;
});

EM_JS(void, velmora_pack_request, (const char* scene), {
  const packs = Module['velmoraPacks'];
  if (packs) packs.request(UTF8ToString(scene));
});

EM_JS(int, velmora_start_pack_ready, (), {
  const packs = Module['velmoraPacks'];
  return !packs || packs.startReady() ? 1 : 0;
});

EM_JS(void, velmora_when_start_pack, (), {
  Module['velmoraPacks'].whenStarted().then(() => Module['ccall']('velmora_start_pack_in', null, [], []));
});

std::string sceneArgument(const std::vector<HostValue>& args) {
  const std::string* scene = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
  return scene ? *scene : std::string();
}

// Runs `work` on the main thread at the next step, as the game expects its callbacks.
void atNextStep(std::function<void()> work) {
  // With no engine there is no step to wait for, and the work runs before this function returns.
  if (eng::Engine* engine = eng::Engine::tryGet())
    engine->director().runOnMainThread(std::move(work));
  else
    work();
}

// The stamp is in UTC and resolves only to seconds; the counter keeps two pictures from the same
// second apart, as in endings -3.jpg and -4.jpg.
std::string pictureName(int n) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  return "velmora2-" + std::string(stamp) + "-" + std::to_string(n) + ".jpg";
}

}  // namespace

namespace {
WebServices* gServices = nullptr;   // the page's one set, for the start pack's arrival
}  // namespace

WebServices::WebServices(ServicesConfig config) : config_(std::move(config)) { gServices = this; }

WebServices::~WebServices() {
  hostRegistry().clear();
  if (gServices == this) gServices = nullptr;
}

void WebServices::registerAll() {
  host::HostMethodHandlers h;
  h.cachePath = [this] { return config_.cacheDir; };
  // The archive is a desktop concern: the page brings the files itself, and the splash's
  // unpack is the start pack coming in (at once when it is in already, as with a script,
  // whose frames never wait on the page).
  h.unzip = [this](const std::string&) {
    if (velmora_start_pack_ready()) {
      reportUnpack();
      return;
    }
    eng::log("unpack: waiting for the start pack");
    velmora_when_start_pack();
  };
  h.saveToGallery = [this] { saveToGallery(); };
  h.share = [this] { share(); };
  h.message = [this](const std::string& title, const std::string& text) { message(title, text); };
  h.moreButton = &more_;
  h.where = "in the browser";
  host::registerHostMethods(std::move(h));
  // The pictures and sounds of each activity arrive after start, as the page fetches them.
  hostRegistry().registerMethod(hostmethod::kScenePackProgress.name, hostmethod::kScenePackProgress.signature,
                                [](const std::vector<HostValue>& args) {
                                  return HostValue{velmora_pack_progress(sceneArgument(args).c_str())};
                                });
  hostRegistry().registerMethod(hostmethod::kRequestScenePack.name, hostmethod::kRequestScenePack.signature,
                                [](const std::vector<HostValue>& args) {
                                  const std::string scene = sceneArgument(args);
                                  eng::log("packs: %s asked for", scene.c_str());
                                  velmora_pack_request(scene.c_str());
                                  return HostValue{};
                                });
}

void WebServices::reportUnpack() {
  const bool ok = packInPlace();
  eng::log("unpack: %s", ok ? "the asset pack is in place" : "the asset pack is missing");
  NativeInterface::nativeUnzipCallBack(ok);
}

// A failed is_empty returns false, which alone would read as "has files"; the final check of the
// error code rules that out.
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

// Success means the download was offered, not that the browser kept the file. The counter is
// shared with share() and advances on failure too.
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
  // The name is captured by value because the local is gone when the step runs.
  atNextStep([this, ok, name] {
    if (!ok)
      message("Share", "The picture could not be copied for sharing.");
    else
      message("Share", "This browser cannot share pictures. Your picture is downloaded as " + name);
  });
}

}  // namespace web

// The page calls this once the start pack is in (shell.html).
extern "C" EMSCRIPTEN_KEEPALIVE void velmora_start_pack_in() {
  if (web::gServices) web::gServices->reportUnpack();
}
