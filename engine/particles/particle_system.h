// engine/particles/particle_system.h — particle emitters read from particle description
// plists (the key set particle editors write): gravity and radius modes, duration (-1 for
// endless), emission rate, maximum particles, life, sizes, spins and colours with their
// variances, angle, speed, gravity, radial and tangential acceleration, source position
// variance, blend functions, and the texture by file name or as embedded gzip+base64 data.
// A damaged description logs one line and gives an emitter with nothing to emit.
// Particles advance only in the director's step, from the shared random engine.
// Depends on: particle_config, particle_emitter, scene, render.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace eng {

struct ParticleConfig;   // parsed description (particle_config.h)

class ParticleSystem : public Node {
 public:
  enum class PositionType { Free, Relative, Grouped };
  // Never null: an unreadable file yields an emitter that emits nothing.
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
  static std::shared_ptr<ParticleSystem> createWithConfig(const ParticleConfig& config);
  ParticleSystem();
  ~ParticleSystem() override;

  void stopSystem();     // emits no more; live particles finish their lives
  void resetSystem();    // starts emitting again from the beginning, clearing live particles
  bool isActive() const;
  size_t getParticleCount() const;
  // Removes itself from its parent once it is inactive and its last particle died.
  void setAutoRemoveOnFinish(bool on);
  void setPositionType(PositionType t);
  PositionType getPositionType() const;
  float getDuration() const;
  // The blend the emitter draws with. From a description it is the file's blend made right
  // for premultiplied textures (see particle_system.cpp); set here it is used as given.
  void setBlendFunc(BlendFunc b);
  BlendFunc getBlendFunc() const;
  const ParticleConfig& getConfig() const;
  // True when the description could be read (false: the emitter emits nothing).
  bool isValid() const;
  const char* getKindName() const override { return "particles"; }
  std::string getSourceFile() const override;   // the description as named at create()

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace eng
