// The player's own folders, found as the XDG base-directory rules say: a variable counts
// only when it holds an absolute path (a relative one would put the player's files wherever
// the game happened to be started). The home folder is $HOME when absolute, else the one
// the password database gives this user.
#pragma once

#include <string>

#include "host/cli.h"

namespace host {

// "" when neither gives an absolute folder.
std::string homeFolder(const EnvLookup& env);

}  // namespace host
