// The frame on screen as a PNG file, as every host's `shot` writes it.
#pragma once

#include <string>

namespace eng {
class Renderer;
}

namespace host {

// Reads the bound framebuffer (width x height pixels) and writes it to `path` (its folder is
// made when missing), opaque, as the screen shows it. False when the file cannot be written.
bool writeFrame(eng::Renderer& renderer, int width, int height, const std::string& path);

}  // namespace host
