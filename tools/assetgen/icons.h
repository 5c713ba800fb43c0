// tools/assetgen/icons.h — the application icon, for the desktop entry, the Debian package
// and the web app's manifest. Written as velmora2-SIZE.png into a folder of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// 48 for menus, 128/256/512 for launchers and stores, 192 and 512 for the web manifest.
inline constexpr int kAppIconSizes[] = {48, 128, 192, 256, 512};

std::vector<uint8_t> drawAppIcon(int size);   // PNG bytes, size x size
bool writeAppIcons(const std::string& dir);   // every size; logs and fails on a write error

}  // namespace assetgen
