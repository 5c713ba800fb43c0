/*
 * Turns the state of a running game into text for a script's output. The tree is walked
 * recursively, folders with an explicit stack that is sorted at the end, so directory order does
 * not matter. The functions keep nothing between calls and return their text instead of printing
 * it, which leaves the output stream to the caller.
 */
#include "host/inspect.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/audio/audio.h"
#include "engine/scene/node.h"
#include "engine/skeleton/skeleton_animation.h"
#include "host/script.h"

namespace host {
namespace {

// Visibility and scale come down by value, so what a node changes reaches its own subtree but not
// its siblings: a root scaled 0.5 with a child scaled 2 prints 0.5, then 1.
void describeNode(const eng::Node& node, int depth, bool shown, float scale, eng::Vec2 designScale,
                  std::vector<std::string>& out) {
  shown = shown && node.isVisible();
  scale *= node.getScaleX();
  const eng::Vec2 at = node.convertToWorldSpace(node.getAnchorPointInPoints());
  const std::string file = node.getSourceFile();
  std::string line = "node " + std::to_string(depth) + " " + node.getKindName() +
                     " picture=" + (file.empty() ? "-" : file) +
                     " x=" + formatNumber(at.x / designScale.x) + " y=" + formatNumber(at.y / designScale.y) +
                     " z=" + std::to_string(node.getLocalZOrder()) + " tag=" + std::to_string(node.getTag()) +
                     " visible=" + (shown ? "1" : "0") + " opacity=" + std::to_string(node.getDisplayedOpacity()) +
                     " scale=" + formatNumber(scale);
  if (const auto* skeleton = dynamic_cast<const eng::SkeletonAnimation*>(&node)) {
    const std::string anim = skeleton->currentAnimation(0);
    line += " anim=" + (anim.empty() ? std::string("-") : anim);
  }
  out.push_back(std::move(line));
  for (const eng::NodePtr& child : node.getChildren()) describeNode(*child, depth + 1, shown, scale, designScale, out);
}

}  // namespace

std::string formatNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  // Zeros go only when there is a point: "0.500" becomes "0.5" and "12.000" becomes "12", while
  // "inf" stays whole.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // -0.0004 rounds to "-0.000" and is trimmed to "-0".
  if (s == "-0") s = "0";
  return s;
}

std::vector<std::string> describeTree(const eng::Node& root, eng::Vec2 designScale) {
  std::vector<std::string> out;
  describeNode(root, 0, true, 1.f, designScale, out);
  return out;
}

std::vector<std::string> describeFiles(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code missing;
  if (!fs::exists(dir, missing)) return {};
  // (name, line): a folder that cannot be read is named in its place among the files, and
  // the walk goes on with the rest, so one such folder hides nothing else.
  std::vector<std::pair<std::string, std::string>> lines;
  std::vector<fs::path> folders = {dir};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    const std::string rel = folder == fs::path(dir) ? "." : folder.lexically_relative(dir).generic_string();
    std::error_code failed;
    fs::directory_iterator it(folder, failed);
    // An error while stepping ends this folder's loop but keeps the entries already gathered.
    for (const fs::directory_iterator end; !failed && it != end; it.increment(failed)) {
      std::error_code ignored;
      // Linked folders are not entered, since a link to a parent could make the walk circle. A
      // link to a regular file is still listed, because the test below follows links.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        folders.push_back(it->path());
        continue;
      }
      if (!it->is_regular_file(ignored)) continue;
      // A file that vanishes before its size is read is listed with 0 bytes.
      const uintmax_t size = it->file_size(ignored);
      const std::string name = it->path().lexically_relative(dir).generic_string();
      // A name is the one thing here the player's files decide: escaped as error lines are,
      // so no name can end its line early and forge another.
      lines.emplace_back(name, "file " + printable(name) + " " + std::to_string(ignored ? 0 : size));
    }
    if (failed) lines.emplace_back(rel, "unreadable " + printable(rel) + " (" + failed.message() + ")");
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> out;
  for (auto& [name, line] : lines) out.push_back(std::move(line));
  return out;
}

std::vector<std::string> describePlaying(const eng::Audio& audio) {
  std::vector<std::string> out;
  for (const eng::Audio::PlayingEffect& e : audio.playingEffects())
    out.push_back("playing " + e.file + " loop=" + (e.loop ? "1" : "0"));
  return out;
}

std::string memoryLine(const std::string& status) {
  auto kibOf = [&](const char* key) -> long long {
    const std::string tag = std::string("\n") + key + ":";
    // The newline before both text and key lets a key match only at the start of a line, the first
    // included.
    const size_t at = ("\n" + status).find(tag);
    if (at == std::string::npos) return -1;
    // The searched copy is one character longer than the text, hence the - 1: in "VmRSS: 2048 kB"
    // the match is at 0, the tag has 7 characters, and reading starts at offset 6, behind the
    // colon.
    const char* p = status.c_str() + at + tag.size() - 1;
    char* end = nullptr;
    const long long kib = std::strtoll(p, &end, 10);
    return end == p || kib < 0 ? -1 : kib;
  };
  const long long rss = kibOf("VmRSS"), peak = kibOf("VmHWM");
  if (rss < 0 || peak < 0) return "memory: unknown";
  // Adding 512 rounds to the nearest megabyte: 1535 KiB gives 1, 1536 gives 2.
  return "memory: rss " + std::to_string((rss + 512) / 1024) + " MB, peak " + std::to_string((peak + 512) / 1024) +
         " MB";
}

std::string hashHex(const std::vector<uint8_t>& bytes) {
  // Empty input returns this start value; the multiplication relies on unsigned wrap-around at 64
  // bits.
  uint64_t h = 0xcbf29ce484222325ull;
  for (const uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
  return buf;
}

}  // namespace host
