// The frame on screen as a PNG file, as every host's `shot` writes it.
#pragma once

#include <string>

#include "engine/render/image.h"

namespace eng {
class Renderer;
}

namespace host {

// The bound framebuffer (width x height pixels), top row first, opaque, as the screen shows it.
eng::Image readFrame(eng::Renderer& renderer, int width, int height);

// readFrame() written to `path` (its folder is made when missing), atomically; the temporary
// of an earlier shot under this name whose run was killed goes first. False when the file
// cannot be written.
bool writeFrame(eng::Renderer& renderer, int width, int height, const std::string& path);

}  // namespace host
