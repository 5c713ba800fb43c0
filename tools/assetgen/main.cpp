// tools/assetgen/main.cpp — the asset generator's command line:
//   assetgen --out DIR --archive FILE --password-file FILE [--manifest FILE]
//            [--contact-sheet PNG] [--only GROUP] [--icons DIR]
// Runs every drawing module (on as many threads as there are cores), writes every file
// into the pack folder, removes files left there by an older run, writes the encrypted
// archive and checks the pack against the manifest of asset names. With --only it runs one
// group, writes only its files and leaves the archive alone (for quick iteration).
// --icons DIR also writes the application icons there (velmora2-SIZE.png).
// Every picture goes into the pack as a 256-colour palette PNG where that cannot be seen
// (quantise.h), losslessly otherwise.
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "tools/assetgen/archive.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/icons.h"
#include "tools/assetgen/pack.h"
#include "tools/assetgen/quantise.h"

namespace {

// name is what --only is compared with, exactly and case-sensitively; run adds the group's files
// to the one pack that all the threads share.
struct Group {
  const char* name;
  void (*run)(assetgen::Pack&);
};

// Slowest first, so the threads finish together.
constexpr Group kGroups[] = {
    {"sounds", assetgen::writeSounds},
    {"characters", assetgen::drawCharacters},
    {"scenery", assetgen::drawScenery},
    {"story", assetgen::drawStory},
    {"interface", assetgen::drawInterface},
    {"particles", assetgen::writeParticles},
    {"skeletons", assetgen::writeSkeletons},
};

// An empty string means the option was not given, so passing an empty value has the same effect as
// leaving the option out.
struct Options {
  std::string out, archive, passwordFile, manifest, contactSheet, only, icons;
};

// Every option takes exactly one value, and the next argument is taken as that value whatever it
// looks like: "--out --only" sets out to "--only". When an option is repeated, the last value
// wins.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = nullptr;
    if (a == "--out") target = &o.out;
    else if (a == "--archive") target = &o.archive;
    else if (a == "--password-file") target = &o.passwordFile;
    else if (a == "--manifest") target = &o.manifest;
    else if (a == "--contact-sheet") target = &o.contactSheet;
    else if (a == "--only") target = &o.only;
    else if (a == "--icons") target = &o.icons;
    if (target == nullptr || i + 1 >= argc) {
      eng::log("assetgen: unknown or incomplete option %s", a.c_str());
      return false;
    }
    *target = argv[++i];
  }
  // A run with --only writes no archive, so it needs neither the archive path nor the password
  // file.
  if (o.out.empty() || (o.only.empty() && (o.archive.empty() || o.passwordFile.empty()))) {
    eng::log("usage: assetgen --out DIR --archive FILE --password-file FILE [--manifest FILE] "
             "[--contact-sheet PNG] [--only GROUP] [--icons DIR]");
    return false;
  }
  return true;
}

// Only the first line counts, and white space at its end is trimmed, so a file with CRLF line ends
// gives the same password as one with LF. Leading spaces stay part of the password.
bool readPassword(const std::string& file, std::string& password) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::log("assetgen: cannot read the password file %s", file.c_str());
    return false;
  }
  std::getline(in, password);
  while (!password.empty() && std::isspace(static_cast<unsigned char>(password.back()))) password.pop_back();
  if (password.empty()) {
    eng::log("assetgen: the password file %s is empty", file.c_str());
    return false;
  }
  return true;
}

// Stops at the first file that fails and leaves those already written in place. Stale files are
// removed only after every write has succeeded, so a failed run deletes nothing.
bool writePackFolder(const assetgen::Pack& pack, bool removeStale) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(pack.outDir(), ec);
  if (ec) {
    eng::log("assetgen: cannot create %s: %s", pack.outDir().c_str(), ec.message().c_str());
    return false;
  }
  for (const auto& [name, bytes] : pack.files()) {
    const fs::path path = fs::path(pack.outDir()) / name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the stream's error state and turns the write into a no-op, so this
    // one check covers both.
    if (!f) {
      eng::log("assetgen: cannot write %s", path.c_str());
      return false;
    }
  }
  if (removeStale) {
    for (const auto& entry : fs::directory_iterator(pack.outDir(), ec)) {
      // Any regular file directly in the folder goes if its name is not in the pack, whoever put
      // it there. Subfolders are neither entered nor removed.
      if (entry.is_regular_file() && pack.files().count(entry.path().filename().string()) == 0) {
        fs::remove(entry.path(), ec);
      }
    }
  }
  return true;
}

// This only reports: missing names or an unreadable manifest do not change the exit code. Each
// line is compared whole with the pack's file names, except empty lines and those starting with #.
void checkManifest(const assetgen::Pack& pack, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    eng::log("assetgen: cannot read the manifest %s", file.c_str());
    return;
  }
  std::string line;
  int missing = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (pack.files().count(line) == 0) {
      // The count goes on after the log stops naming files: 25 missing names give 20 lines and a
      // total of 25.
      if (missing < 20) eng::log("assetgen: missing from the pack: %s", line.c_str());
      ++missing;
    }
  }
  if (missing > 0) eng::log("assetgen: %d manifest names are missing from the pack", missing);
}

}  // namespace

// Returns 2 for a bad command line or an unknown group, and 1 when a later step fails.
int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  std::string password;
  // Read before any drawing, so a bad password file ends the run before the slow work starts.
  if (opt.only.empty() && !readPassword(opt.passwordFile, password)) return 1;

  std::vector<const Group*> groups;
  for (const Group& g : kGroups) {
    if (opt.only.empty() || opt.only == g.name) groups.push_back(&g);
  }
  if (groups.empty()) {
    eng::log("assetgen: no group named %s", opt.only.c_str());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  // Font set-up is not safe to race: load the font map once before the threads start.
  {
    assetgen::Canvas warm(8, 8);
    assetgen::drawText(warm.cr(), "a", 4, 4, assetgen::TextStyle{});
  }
  assetgen::Pack pack(opt.out);
  std::atomic<size_t> nextGroup{0};
  // hardware_concurrency may return 0, hence the lower bound of 1. Seven groups on 4 cores get 4
  // threads, on 16 cores 7; a run with --only gets one.
  const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(),
                                                           static_cast<unsigned>(groups.size())));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < workers; ++t) {
    threads.emplace_back([&] {
      // The atomic increment hands each index to one thread only, and a thread that finishes early
      // takes the next group. Each thread's last increment overshoots, so 7 groups on 4 threads
      // leave the counter at 11.
      for (size_t i = nextGroup++; i < groups.size(); i = nextGroup++) {
        const auto t0 = std::chrono::steady_clock::now();
        groups[i]->run(pack);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        eng::log("assetgen: %s done in %.1f s", groups[i]->name, s);
      }
    });
  }
  // The threads hold references to locals of main, and the pack's files and duplicate count are
  // read without a lock from here on, so every thread must have ended first.
  for (auto& t : threads) t.join();

  if (pack.duplicates() > 0) {
    eng::log("assetgen: %d names were drawn by two modules; each must have one owner", pack.duplicates());
    return 1;
  }
  {
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Runs before anything is written, so that the folder, the archive and the contact sheet all
    // come from the same rewritten pack.
    const assetgen::QuantiseReport q = assetgen::quantisePictures(pack.filesToRewrite(), cores);
    for (const std::string& name : q.undecodable) eng::log("assetgen: %s does not decode; left as it is", name.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    eng::log("assetgen: %d of %d pictures in a palette (lowest %.1f dB), %.1f MB -> %.1f MB, in %.1f s",
             q.quantised, q.pictures, q.quantised > 0 ? q.lowestPsnr : 0.0, q.bytesBefore / 1e6,
             q.bytesAfter / 1e6, s);
  }
  // Stale files are removed only on a full run. With --only the pack holds a single group, and the
  // files of all the others would look stale.
  if (!writePackFolder(pack, opt.only.empty())) return 1;
  if (opt.only.empty()) {
    if (!writeArchive(pack, opt.archive, password)) return 1;
    if (!opt.manifest.empty()) checkManifest(pack, opt.manifest);
  }
  // Icons and the contact sheet do not depend on --only, but after such a run the pack passed to
  // the sheet holds just that group.
  if (!opt.icons.empty() && !assetgen::writeAppIcons(opt.icons)) return 1;
  if (!opt.contactSheet.empty() && !assetgen::writeContactSheet(pack, opt.contactSheet)) return 1;

  size_t total = 0;
  for (const auto& [name, bytes] : pack.files()) total += bytes.size();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  eng::log("assetgen: %zu files, %.1f MB, in %.1f s", pack.files().size(), total / 1e6, secs);
  return 0;
}
