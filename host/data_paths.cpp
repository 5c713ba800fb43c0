/*
 * Locates the running executable through the proc file system and derives the archive's path from
 * its folder, preferring the installed layout over the build tree.
 */
#include "host/data_paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace host {

std::string selfExecutable() {
  // With an error code the lookup reports failure as an empty path instead of throwing.
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : exe.string();
}

std::string defaultArchiveFor(const std::string& executable) {
  if (executable.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path bin = fs::path(executable).parent_path();
  // The ".." is folded as text: /opt/bin gives /opt/share/velmora2/resources.zip.
  const fs::path installed = (bin / ".." / "share" / "velmora2" / "resources.zip").lexically_normal();
  const fs::path buildTree = (bin / ".." / "assets" / "resources.zip").lexically_normal();
  std::error_code failed;
  if (fs::is_regular_file(installed, failed)) return installed.string();
  if (fs::is_regular_file(buildTree, failed)) return buildTree.string();
  return installed.string();
}

}  // namespace host
