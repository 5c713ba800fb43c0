// The desktop's "gallery": a folder of the user's pictures for the game. A saved picture gets a
// new name every time (velmora2-YYYYMMDD-HHMMSS-N.jpg), written whole under a temporary name
// and then given a name nothing stands at, so nothing the player saved before is ever
// overwritten and no half-written picture ever appears.
#pragma once

#include <ctime>
#include <string>

#include "host/cli.h"

namespace host {

// $XDG_PICTURES_DIR/Velmora2 when it is an absolute path, else $HOME/Pictures/Velmora2.
std::string picturesFolder(const EnvLookup& env);

// Copies `source` into `folder` (made when missing) under a fresh name for the time `now`.
// Returns the new file's path, or "" with one log line when the source cannot be read or no
// file can be written.
std::string copyToGallery(const std::string& source, const std::string& folder, std::time_t now);

}  // namespace host
