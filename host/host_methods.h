// The named host methods every host registers for the game (the desktop's and the browser's),
// each bound to what that host does for it. The more-games button, analytics, the rating
// prompt and the platform services behave alike everywhere; the rest are the host's own.
#pragma once

#include <functional>
#include <string>

#include "host/more_button.h"

namespace host {

struct HostMethodHandlers {
  std::function<std::string()> cachePath;
  std::function<void(const std::string& password)> unzip;
  std::function<void()> saveToGallery;
  std::function<void()> share;
  std::function<void(const std::string& title, const std::string& text)> message;
  MoreButton* moreButton = nullptr;
  std::string where;   // "on the desktop", "in the browser": where the platform services only log
};

// Fills the game's host registry.
void registerHostMethods(HostMethodHandlers handlers);

}  // namespace host
