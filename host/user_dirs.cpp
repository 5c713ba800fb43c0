/*
 * Finds the user's home folder, trying the environment first and the password database second, and
 * takes only a path that starts with '/'.
 */
#include "host/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace host {

std::string homeFolder(const EnvLookup& env) {
  const char* home = env("HOME");
  if (home && home[0] == '/') return home;
  passwd entry {};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

}  // namespace host
