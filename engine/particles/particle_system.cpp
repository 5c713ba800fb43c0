#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/files/file_utils.h"
#include "engine/particles/particle_config.h"
#include "engine/particles/particle_emitter.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/engine.h"

namespace eng {

struct ParticleSystem::State {
  ParticleEmitter emitter;
  PositionType positionType = PositionType::Free;
  BlendFunc blend = BlendFunc::premultiplied();
  bool autoRemove = false;
  std::string file;             // the description's path: log lines and the embedded texture's key
  std::string name;             // the description as the game named it
  TexturePtr texture;
  bool textureResolved = false;
  std::vector<Quad> quads;
};

namespace {

// Description files give their blend for straight-alpha textures, but every texture of the
// engine holds premultiplied colour. The rule: vertex colours are always premultiplied, and a
// source factor of SRC_ALPHA becomes ONE, since the texel and the vertex colour already carry
// their alpha; every other factor stays. (ONE/ONE additive files then weigh translucent texels
// by their alpha once more, which only darkens soft edges slightly.)
BlendFunc premultipliedBlend(uint32_t src, uint32_t dst) {
  BlendFunc b{BlendFactor(src), BlendFactor(dst)};
  if (b.src == BlendFactor::SrcAlpha) b.src = BlendFactor::One;
  return b;
}

// The last component of a name written on any platform ('/' or '\\' between folders).
std::string baseName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

ParticleSystem::ParticleSystem() : state_(std::make_unique<State>()) {}
ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  Engine* engine = Engine::tryGet();
  std::string path = engine ? engine->files().fullPathForFilename(plistFile) : plistFile;
  std::shared_ptr<ParticleSystem> system;
  const auto bytes = path.empty() ? std::nullopt : FileUtils::readFile(path);
  if (!bytes) {
    log("particles: %s: cannot read the file; the emitter emits nothing", plistFile.c_str());
    system = createWithConfig(ParticleConfig{});
  } else {
    system = createWithConfig(parseParticleConfig(bytes->data(), bytes->size(), plistFile));
  }
  system->state_->file = path;
  system->state_->name = plistFile;
  return system;
}

std::string ParticleSystem::getSourceFile() const { return state_->name; }

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config) {
  auto system = std::make_shared<ParticleSystem>();
  State& s = *system->state_;
  s.emitter = ParticleEmitter(std::make_shared<const ParticleConfig>(config));
  s.positionType = config.positionType == 1   ? PositionType::Relative
                   : config.positionType == 2 ? PositionType::Grouped
                                              : PositionType::Free;
  s.blend = premultipliedBlend(config.blendSource, config.blendDestination);
  if (config.valid) system->setPosition(config.sourcePosition);
  return system;
}

void ParticleSystem::stopSystem() { state_->emitter.stop(); }
void ParticleSystem::resetSystem() { state_->emitter.reset(); }
bool ParticleSystem::isActive() const { return state_->emitter.isActive(); }
size_t ParticleSystem::getParticleCount() const { return state_->emitter.count(); }
void ParticleSystem::setAutoRemoveOnFinish(bool on) { state_->autoRemove = on; }
void ParticleSystem::setPositionType(PositionType t) { state_->positionType = t; }
ParticleSystem::PositionType ParticleSystem::getPositionType() const { return state_->positionType; }
float ParticleSystem::getDuration() const { return state_->emitter.config().duration; }
void ParticleSystem::setBlendFunc(BlendFunc b) { state_->blend = b; }
BlendFunc ParticleSystem::getBlendFunc() const { return state_->blend; }
const ParticleConfig& ParticleSystem::getConfig() const { return state_->emitter.config(); }
bool ParticleSystem::isValid() const { return state_->emitter.config().valid; }

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::update(float dt) {
  State& s = *state_;
  // Where new particles start, in the space they stay in: the world for free particles, the
  // parent for relative ones, the emitter itself for grouped ones.
  Vec2 origin;
  switch (s.positionType) {
    case PositionType::Free: origin = nodeToWorldTransform().apply(Vec2{0, 0}); break;
    case PositionType::Relative: origin = getPosition(); break;
    case PositionType::Grouped: break;
  }
  s.emitter.update(dt, origin, sharedRandom());
  if (s.autoRemove && !s.emitter.isActive() && s.emitter.count() == 0 && getParent()) {
    const NodePtr keep = shared_from_this();   // the parent may hold the last reference
    removeFromParent();
  }
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
  State& s = *state_;
  if (s.emitter.count() == 0) return;

  if (!s.textureResolved) {
    s.textureResolved = true;
    const ParticleConfig& c = s.emitter.config();
    Engine* engine = Engine::tryGet();
    if (!c.textureImage.empty()) {
      // Bursts create the same emitter again and again: decode its picture once per file.
      const std::string key = s.file + "#embedded";
      if (engine && !s.file.empty()) s.texture = engine->textures().find(key);
      if (!s.texture) {
        const Image image = decodeImage(c.textureImage.data(), c.textureImage.size(), s.file + " (embedded texture)");
        if (!image.empty()) {
          s.texture = Texture2D::fromImage(image, key);
          if (engine && !s.file.empty()) engine->textures().addTexture(key, s.texture);
        }
      }
    }
    if (!s.texture && !c.textureFileName.empty() && engine) {
      // A description names its picture, not a place: only the base name is looked up, and
      // only in the search paths, so "../../../etc/passwd" or an absolute name opens nothing
      // outside them.
      const std::string name = baseName(c.textureFileName);
      if (name.empty() || name == "." || name == "..")
        log("particles: %s: texture name '%s' has no file name; drawn untextured", s.file.c_str(),
            c.textureFileName.c_str());
      else
        s.texture = engine->textures().addImage(name);
    }
  }
  const Texture2D* texture = s.texture ? s.texture.get() : renderer.whiteTexture();

  // Free and relative particles stay where they were emitted: bring their origin back into
  // this node's space.
  Affine toLocal = Affine::identity();
  if (s.positionType == PositionType::Free) toLocal = world.inverted();
  if (s.positionType == PositionType::Relative) toLocal = nodeToParentTransform().inverted();

  const float fade = float(opacity) / 255.f;
  s.quads.clear();
  s.quads.reserve(s.emitter.count());
  for (const Particle& p : s.emitter.particles()) {
    const Vec2 centre = (s.positionType == PositionType::Grouped ? p.origin : toLocal.apply(p.origin)) + p.pos;
    const float h = p.size * 0.5f;
    const float r = degToRad(p.rotation);
    const float cs = std::cos(r), sn = std::sin(r);
    // Clockwise rotation of a corner offset (x, y) in a y-up space.
    auto corner = [&](float x, float y) {
      return world.apply(Vec2{centre.x + x * cs + y * sn, centre.y - x * sn + y * cs});
    };
    const float a = p.color.a * fade;
    const Color4B col{toByte(p.color.r * a), toByte(p.color.g * a), toByte(p.color.b * a), toByte(a)};
    const Vec2 bl = corner(-h, -h), br = corner(h, -h), tl = corner(-h, h), tr = corner(h, h);
    s.quads.push_back(Quad{{bl.x, bl.y, col, 0.f, 1.f}, {br.x, br.y, col, 1.f, 1.f},
                           {tl.x, tl.y, col, 0.f, 0.f}, {tr.x, tr.y, col, 1.f, 0.f}});
  }
  renderer.drawQuads(texture, s.quads.data(), s.quads.size(), s.blend);
}

}  // namespace eng
