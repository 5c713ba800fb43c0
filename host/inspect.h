// The headless player's views of the running game: the scene tree, the files of the
// writable directory, the effects playing and a hash of the frame's pixels, each as lines a
// script's output can be matched against. Pure functions of what they are given, so each is
// tested on a small tree, folder or buffer of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {
class Audio;
class Node;
}

namespace host {

// Up to 3 decimals, without trailing zeros ("1", "0.5", "-12.125"; never "-0").
std::string formatNumber(double v);

// One line per node, each node before its children and siblings in drawing order:
//   node DEPTH TYPE picture=FILE x=X y=Y z=Z tag=T visible=0|1 opacity=O scale=S[ anim=NAME]
// X and Y are the node's anchor point in world space, divided by `designScale` (design
// points of the window); S is the product of the x scales from the root down to the node.
std::vector<std::string> describeTree(const eng::Node& root, eng::Vec2 designScale);

// `file NAME BYTES` for every regular file under `dir`, sub-folders included (NAME is the
// path below `dir` with '/' between folders, every byte that is not printable ASCII as \xNN),
// sorted by name. A folder that cannot be read is listed among them as `unreadable NAME
// (REASON)` (NAME "." for `dir` itself), and everything else is still listed. Empty when
// `dir` is missing.
std::vector<std::string> describeFiles(const std::string& dir);

// `playing FILE loop=0|1` for every effect playing now, oldest first.
std::vector<std::string> describePlaying(const eng::Audio& audio);

// `memory: rss R MB, peak P MB` from the text of a /proc/PID/status file (VmRSS and VmHWM,
// whole megabytes of 1024 KiB); `memory: unknown` when either is missing.
std::string memoryLine(const std::string& status);

// FNV-1a (64-bit) of the bytes, as 16 lowercase hex digits.
std::string hashHex(const std::vector<uint8_t>& bytes);

}  // namespace host
