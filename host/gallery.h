// The desktop's "gallery": a folder of the user's pictures for the game. A saved picture gets a
// new name every time (velmora2-YYYYMMDD-HHMMSS-N.jpg), written whole under a temporary name
// and then given a name nothing stands at, so nothing the player saved before is ever
// overwritten and no half-written picture ever appears.
#pragma once

#include <ctime>
#include <string>

#include "host/cli.h"

namespace host {

// $XDG_PICTURES_DIR/Velmora2 when it is an absolute path, else HOME/Pictures/Velmora2 with
// the home folder of host/user_dirs.h; "" when there is none.
std::string picturesFolder(const EnvLookup& env);

// A name copyToGallery gives: velmora2-YYYYMMDD-HHMMSS-N.jpg.
bool isGalleryName(const std::string& name);

// At start, before anything is written: the temporaries that writers killed mid-write left in
// the data folder (of the names the game writes there only) and in the Pictures folder
// (gallery copies only).
void removeStaleTemporaries(const std::string& dataDir, const std::string& picturesDir);

// Copies `source` into `folder` (made when missing) under a fresh name for the time `now`.
// Returns the new file's path, or "" with one log line when the source cannot be read or no
// file can be written.
std::string copyToGallery(const std::string& source, const std::string& folder, std::time_t now);

}  // namespace host
