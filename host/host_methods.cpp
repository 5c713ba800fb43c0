/*
 * Connects the game's named host calls to the handlers a host supplies. A call arrives through the
 * registry, its lambda unpacks the loosely typed arguments, and the matching handler or a log line
 * does the work. Calls with nothing to report answer with an empty HostValue.
 */
#include "host/host_methods.h"

#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "shell/NativeInterface.h"

namespace host {

void registerHostMethods(HostMethodHandlers handlers) {
  using hostmethod::Id;
  // The lambdas share ownership of the handlers, which therefore outlive this function. The
  // more-games button inside is a plain pointer, so its owner must keep it alive as long as the
  // methods can be called.
  const auto h = std::make_shared<const HostMethodHandlers>(std::move(handlers));
  HostRegistry& registry = hostRegistry();
  auto add = [&registry](const Id& id, HostMethod method) { registry.registerMethod(id.name, id.signature, std::move(method)); };
  // A missing argument, or one that is not a string, reads as empty text.
  auto text = [](const std::vector<HostValue>& args, size_t i) -> std::string {
    if (i < args.size())
      if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
  };

  add(hostmethod::kGetCashPath, [h](const std::vector<HostValue>&) { return HostValue{h->cachePath()}; });
  add(hostmethod::kUnzipResources, [h, text](const std::vector<HostValue>& args) {
    h->unzip(text(args, 0));
    return HostValue{};
  });
  add(hostmethod::kSaveImageToLibrary, [h](const std::vector<HostValue>&) {
    h->saveToGallery();
    return HostValue{};
  });
  add(hostmethod::kOpenShare, [h](const std::vector<HostValue>&) {
    h->share();
    return HostValue{};
  });
  add(hostmethod::kShowMoreButton, [h](const std::vector<HostValue>& args) {
    // 2 stands when the argument is missing or is not an int32_t.
    int32_t which = 2;
    if (!args.empty())
      if (auto* v = std::get_if<int32_t>(&args[0])) which = *v;
    h->moreButton->show(which);
    return HostValue{};
  });
  add(hostmethod::kHideMoreButton, [h](const std::vector<HostValue>&) {
    h->moreButton->hide();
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
  add(hostmethod::kStartServices, [h](const std::vector<HostValue>&) {
    eng::log("platform services: crash reports, rating prompt and analytics started (log only %s)", h->where.c_str());
    return HostValue{};
  });
  add(hostmethod::kMessageBox, [h, text](const std::vector<HostValue>& args) {
    // The game passes the text first and the title second; the handler takes the title first.
    h->message(text(args, 1), text(args, 0));
    return HostValue{};
  });
}

}  // namespace host
