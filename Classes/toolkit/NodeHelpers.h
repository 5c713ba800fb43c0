// The one-call helpers every scene uses to put a sprite or a particle emitter into its tree,
// and the small animations several scenes share.
#pragma once

#include <memory>
#include <string>

#include "engine/particles/particle_system.h"
#include "engine/scene/actions.h"
#include "engine/scene/sprite.h"

// Creates the sprite, positions it, adds it to `parent` at `zOrder` and tags it.
eng::SpritePtr createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position,
                            int tag, int zOrder);

// Creates the emitter, positions it and adds it at `zOrder`. With `removeWhenDone` it leaves
// the tree once its emission and its last particle are over; with `stopAtOnce` it emits
// nothing new (live particles finish). Callers scale it when they need to.
eng::ParticleSystemPtr AddParticle(eng::Node* parent, const std::string& fileName, eng::Vec2 position,
                                   bool stopAtOnce, bool removeWhenDone, int zOrder);

// The idle wobble of the menu-like buttons, forever: skew (0, 2) and back over 0.2 s each,
// a pause, a 5% pulse of the base scale over 0.1 s each way. A button whose only running
// action is this counts as idle.
std::shared_ptr<eng::RepeatForever> idleAnimation(float baseScale, float pauseSeconds);

// The short press: to 90% of the base scale and back, `half` seconds each way.
std::shared_ptr<eng::Sequence> pressAnimation(float baseScale, float half);

// The blink every character has: an open-eye layer hides for 0.2 s every 3.2 s, forever; a
// shut-eye layer (which starts hidden) shows for exactly that time.
std::shared_ptr<eng::RepeatForever> eyeBlink(bool shutEyes);

// A zero-length move that keeps a node "busy" (running an action) for `seconds`.
std::shared_ptr<eng::MoveBy> busyFor(float seconds);

// A uniform draw in [0, 1): one 32-bit number of the shared random engine divided by 2^32.
float randomUnit();
