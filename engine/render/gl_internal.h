// engine/render/gl_internal.h — what the render module's own files share about GL state
// (not for use outside engine/render/).
// Depends on: the standard library only; the GL headers stay in the .cpp files.
#pragma once

#include <cstdint>

namespace eng::gl_internal {

// Counts GL texture deletions. A deleted name may be handed out again by the next upload,
// so the renderer forgets what it thinks is bound whenever this changes.
uint64_t textureDeletions();

// The GL context current on this thread (null when none). GL objects remember the context
// they were made in and are deleted only while it is current: a name means nothing, or
// something else, in another context.
void* currentContext();
inline bool isCurrent(void* context) { return context && context == currentContext(); }

}  // namespace eng::gl_internal
