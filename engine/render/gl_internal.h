// engine/render/gl_internal.h — what the render module's own files share about GL state
// (not for use outside engine/render/).
#pragma once

#include <cstdint>

namespace eng::gl_internal {

// Counts GL texture deletions. A deleted name may be handed out again by the next upload,
// so the renderer forgets what it thinks is bound whenever this changes.
uint64_t textureDeletions();

// True when some GL context is current on this thread.
bool hasContext();

}  // namespace eng::gl_internal
