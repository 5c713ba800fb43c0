// tools/assetgen/archive.h — the encrypted resource archive and the contact sheet.
#pragma once

#include <string>

#include "tools/assetgen/pack.h"

namespace assetgen {

// Writes every pack file at the archive root, each entry AES-256 encrypted with the
// password; pictures and sounds are stored (they are compressed already), text is
// deflated. Every entry carries the same fixed time. False (with a log line) on failure.
bool writeArchive(const Pack& pack, const std::string& file, const std::string& password);

// One PNG with every picture of the pack in a grid, its name under it, for review.
bool writeContactSheet(const Pack& pack, const std::string& file);

}  // namespace assetgen
