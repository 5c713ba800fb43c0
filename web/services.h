// The browser host's services behind the game's named host methods, the same names the
// desktop host registers: the unpacking directory (where the page puts the packs it fetches),
// an unpack that only checks the start pack is in place, how far each scene's packs are, the gallery as a download, the share as the
// Web Share API (a download where the browser has none), the more-games button drawn over the
// game, messages as a note on the page, and log lines for analytics and the rating prompt.
#pragma once

#include <string>

#include "host/more_button.h"

namespace web {

struct ServicesConfig {
  std::string cacheDir = "/cache";    // where the page puts the packs
  std::string writableDir = "/data";  // kept in the browser's IndexedDB
};

class WebServices {
 public:
  explicit WebServices(ServicesConfig config);
  ~WebServices();   // takes the methods out of the registry
  WebServices(const WebServices&) = delete;
  WebServices& operator=(const WebServices&) = delete;

  void registerAll();
  host::MoreButton& moreButton() { return more_; }
  // "message: TITLE: TEXT" on the console, and a note over the canvas for a few seconds.
  void message(const std::string& title, const std::string& text);
  // The splash's unpack answered: the start pack is in place (or, should it not be, missing).
  void reportUnpack();

 private:
  bool packInPlace() const;
  void saveToGallery();
  void share();

  ServicesConfig config_;
  host::MoreButton more_;
  int saved_ = 0;
};

}  // namespace web
