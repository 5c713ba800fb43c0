/*
 * Derives the places of the shipped data from the executable's path and tells whether a writable
 * folder falls among them. installedDataDirFor works on the text of the path alone, while
 * defaultArchiveFor looks on disk for the archive. writableFolderClash rests on isWithinFolder,
 * which resolves both paths before comparing them.
 */
#include "host/data_paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

std::string selfExecutable() {
  std::error_code failed;
  const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : exe.string();
}

std::string installedDataDirFor(const std::string& executable) {
  if (executable.empty()) return {};
  // For /usr/bin/velmora2 this gives /usr/share/games/velmora2, with the ".." folded away without
  // touching the disk.
  const fs::path bin = fs::path(executable).parent_path();
  return (bin / ".." / "share" / "games" / "velmora2").lexically_normal().string();
}

std::string defaultArchiveFor(const std::string& executable) {
  if (executable.empty()) return {};
  const fs::path installed = fs::path(installedDataDirFor(executable)) / "resources.zip";
  const fs::path buildTree =
      (fs::path(executable).parent_path() / ".." / "assets" / "resources.zip").lexically_normal();
  std::error_code failed;
  // A failed lookup counts as no file, so an unreadable place falls through to the next.
  if (fs::is_regular_file(installed, failed)) return installed.string();
  if (fs::is_regular_file(buildTree, failed)) return buildTree.string();
  return installed.string();
}

namespace {

// The absolute path with its links resolved as far as it exists, without a trailing "/".
fs::path resolved(const std::string& dir) {
  std::error_code failed;
  fs::path p = fs::absolute(dir, failed);
  if (failed) p = fs::path(dir);
  const fs::path canonical = fs::weakly_canonical(p, failed);
  p = (failed ? p : canonical).lexically_normal();
  // A path ending in "/" has an empty last part, which would match no folder name in
  // isWithinFolder. The root itself is kept.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

}  // namespace

bool isWithinFolder(const std::string& dir, const std::string& folder) {
  if (dir.empty() || folder.empty()) return false;
  const fs::path d = resolved(dir);
  const fs::path f = resolved(folder);
  // Compares whole path parts, so /games/velmora2-old is not inside /games/velmora2. If dir runs
  // out first it is a parent of folder, not inside it; equal paths count as within.
  auto di = d.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++di) {
    if (di == d.end() || *di != *fi) return false;
  }
  return true;
}

std::string writableFolderClash(const std::string& dataDir, const std::string& cacheDir,
                                const std::string& installedDir) {
  // An update or a removal of the game replaces that folder wholesale, and the player's
  // paintings and settings would go with it.
  if (isWithinFolder(dataDir, installedDir))
    return "the writable folder " + dataDir + " lies in the game's installed data " + installedDir +
           ": give --data another folder";
  // Reached only when the data folder is apart, so if both clash the data folder is the one named.
  if (isWithinFolder(cacheDir, installedDir))
    return "the cache folder " + cacheDir + " lies in the game's installed data " + installedDir +
           ": give --cache another folder";
  return {};
}

}  // namespace host
