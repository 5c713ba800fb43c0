/*
 * Builds a skeleton node from a JSON file and an atlas, plays its animations and draws its slots
 * as textured quads. Loading fills a private state holding the parsed data, the atlas and a pose
 * that reads that same data; the playback calls are forwarded to the pose. Each update advances
 * the pose, and draw then reads bone transforms and slot attachments from it, so what appears is
 * the result of the last update. Page textures are fetched at the first draw of a valid skeleton,
 * which lets loading run without an engine.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/engine.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_state.h"

namespace eng {

// The default state is an empty skeleton whose data is not valid, so the accessors work without
// null checks when loading stops early.
struct SkeletonAnimation::State {
  std::shared_ptr<const SkeletonData> data = std::make_shared<const SkeletonData>();
  Atlas atlas;
  // Built from the data member, which must therefore stay declared above it.
  SkeletonState pose{data};
  std::string atlasDir;
  std::string jsonFile;   // as the game named it
  std::vector<TexturePtr> pages;
  bool pagesLoaded = false;
  std::vector<Quad> quads;
};

namespace {

std::string resolve(const std::string& name) {
  Engine* engine = Engine::tryGet();
  return engine ? engine->files().fullPathForFilename(name) : name;
}

std::optional<std::string> readText(const std::string& name) {
  const std::string path = resolve(name);
  const auto bytes = path.empty() ? std::nullopt : FileUtils::readFile(path);
  if (!bytes) {
    log("skeleton: %s: cannot read the file; the skeleton is empty", name.c_str());
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

// Keeps the trailing slash so a page name can be appended directly: "a/b.atlas" gives "a/", and
// "b.atlas" gives an empty string.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Translation, then rotation (degrees, counter-clockwise), then scale.
Affine trs(float x, float y, float degrees, float sx, float sy) {
  const float r = degToRad(degrees);
  const float cs = std::cos(r), sn = std::sin(r);
  // The first two values are the image of the x axis, the next two that of the y axis. With 90
  // degrees and sx = 2, the point (1, 0) lands at (x, y + 2).
  return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

// Out-of-range values are clamped before rounding; 0.5 becomes 127.5 and rounds to 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

SkeletonAnimation::SkeletonAnimation() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State, which the header only declares.
SkeletonAnimation::~SkeletonAnimation() = default;

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::create(const std::string& jsonFile, const std::string& atlasFile,
                                                             float scale) {
  auto node = std::make_shared<SkeletonAnimation>();
  // Set before anything can fail, so an empty skeleton still reports its source file.
  node->state_->jsonFile = jsonFile;
  const auto json = readText(jsonFile);
  if (!json) return node;
  auto data = std::make_shared<SkeletonData>(parseSkeletonJson(*json, scale, jsonFile));
  if (!data->valid) return node;
  const auto atlasText = readText(atlasFile);
  if (!atlasText) return node;
  Atlas atlas = parseAtlas(*atlasText, atlasFile);
  if (!atlas.valid) return node;

  // Attachments without a picture are skipped when drawing; say so once.
  size_t missing = 0;
  std::string first;
  for (const auto& slot : data->skin) {
    for (const RegionAttachmentData& a : slot) {
      if (atlas.findRegion(a.path)) continue;
      if (missing++ == 0) first = a.path;
    }
  }
  if (missing) {
    log("skeleton: %s: %zu attachments have no region in %s (first: %s); they are not drawn", jsonFile.c_str(),
        missing, atlasFile.c_str(), first.c_str());
  }

  // The node is changed only once both files have parsed. The pose is rebuilt after the data is
  // stored, because the local pointer has been moved from by then.
  State& s = *node->state_;
  s.data = std::move(data);
  s.atlas = std::move(atlas);
  s.pose = SkeletonState(s.data);
  s.atlasDir = directoryOf(resolve(atlasFile));
  return node;
}

bool SkeletonAnimation::isValid() const { return state_->data->valid; }

std::string SkeletonAnimation::getSourceFile() const { return state_->jsonFile; }

bool SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  return state_->pose.setAnimation(track, name, loop);
}

bool SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
  return state_->pose.addAnimation(track, name, loop, delay);
}

std::string SkeletonAnimation::currentAnimation(int track) const { return state_->pose.currentAnimation(track); }

std::vector<std::pair<std::string, float>> SkeletonAnimation::animations() const {
  std::vector<std::pair<std::string, float>> out;
  for (const AnimationData& a : state_->data->animations) out.emplace_back(a.name, a.duration);
  return out;
}

bool SkeletonAnimation::bonePose(const std::string& bone, BonePose& out) const {
  const int i = state_->data->findBone(bone);
  if (i < 0) return false;
  const Affine& w = state_->pose.boneWorld()[size_t(i)];
  // Rotation and scales are read back from the matrix axes: a = 0, b = 2 gives 90 degrees and
  // scaleX 2. The scales are lengths, so they are never negative.
  out = {w.tx, w.ty, std::atan2(w.b, w.a) * 180.f / kPi, std::hypot(w.a, w.b), std::hypot(w.c, w.d)};
  return true;
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonAnimation::update(float dt) { state_->pose.update(dt); }

void SkeletonAnimation::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
  State& s = *state_;
  if (!s.data->valid) return;
  if (!s.pagesLoaded) {
    // Set before loading, so a page that fails is not requested again on each frame.
    s.pagesLoaded = true;
    Engine* engine = Engine::tryGet();
    for (const AtlasPage& page : s.atlas.pages) {
      const std::string beside = s.atlasDir + page.name;
      // A file beside the atlas wins over the bare page name. Without an engine a null is still
      // pushed, keeping this list aligned with the atlas page indices.
      s.pages.push_back(engine ? engine->textures().addImage(FileUtils::isFileExist(beside) ? beside : page.name)
                               : nullptr);
    }
  }

  const Color3B tint = getColor();
  const float fade = float(opacity) / 255.f;
  const Texture2D* batchTexture = nullptr;
  s.quads.clear();
  // Draws the pending quads with the current batch texture, so it has to run before that texture
  // changes.
  auto flush = [&] {
    if (!s.quads.empty()) renderer.drawQuads(batchTexture, s.quads.data(), s.quads.size(), BlendFunc::premultiplied());
    s.quads.clear();
  };

  const auto& slots = s.pose.slots();
  // Slots are visited in drawing order and only neighbours sharing a texture are merged, which
  // preserves the overlap.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].attachment.empty()) continue;
    const RegionAttachmentData* att = s.data->findAttachment(int(i), slots[i].attachment);
    const AtlasRegion* region = att ? s.atlas.findRegion(att->path) : nullptr;
    if (!region) continue;
    const TexturePtr& page = s.pages[size_t(region->page)];
    // A page without a texture is drawn with the white one, so its attachments appear as plain
    // coloured quads.
    const Texture2D* texture = page ? page.get() : renderer.whiteTexture();
    if (texture != batchTexture) {
      flush();
      batchTexture = texture;
    }

    // The packed picture is the part of the original that was not blank.
    const float ow = float(region->originalWidth > 0 ? region->originalWidth : region->width);
    const float oh = float(region->originalHeight > 0 ? region->originalHeight : region->height);
    // Scale from atlas pixels to attachment units. With attachment width 100, original width 50,
    // offset 5 and packed width 40, kx is 2, left is -50 + 10 = -40 and right is -40 + 80 = 40.
    const float kx = att->width / ow, ky = att->height / oh;
    const float left = -att->width * 0.5f + float(region->offsetX) * kx;
    const float bottom = -att->height * 0.5f + float(region->offsetY) * ky;
    const float right = left + float(region->width) * kx, top = bottom + float(region->height) * ky;
    // Applied right to left: attachment offset, then bone, then node.
    const Affine m = world * s.pose.boneWorld()[size_t(s.data->slots[i].bone)] *
                     trs(att->x, att->y, att->rotation, att->scaleX, att->scaleY);

    const AtlasPage& pageInfo = s.atlas.pages[size_t(region->page)];
    const int pw = pageInfo.width > 0 ? pageInfo.width : texture->pixelsWide();
    const int ph = pageInfo.height > 0 ? pageInfo.height : texture->pixelsHigh();
    const RegionUVs uv = regionUVs(*region, pw, ph);

    const Color4F& c = slots[i].color;
    const float a = c.a * fade;
    // Colours are multiplied by alpha to suit the premultiplied blend: full red at alpha 0.5 gives
    // red 128 and alpha 128.
    const Color4B col{toByte(c.r * float(tint.r) / 255.f * a), toByte(c.g * float(tint.g) / 255.f * a),
                      toByte(c.b * float(tint.b) / 255.f * a), toByte(a)};
    auto corner = [&](float x, float y, int k) {
      const Vec2 p = m.apply(Vec2{x, y});
      return Vertex{p.x, p.y, col, uv.u[k], uv.v[k]};
    };
    // Corner order is bottom left, bottom right, top left, top right, and each index picks the
    // matching texture coordinate.
    s.quads.push_back(Quad{corner(left, bottom, 0), corner(right, bottom, 1), corner(left, top, 2), corner(right, top, 3)});
    if (!bandSlot_.empty() && s.data->slots[i].name == bandSlot_) {
      // Copied because the flush empties the list. Flushing first puts the backdrop and everything
      // behind it on screen before the bands, and later slots follow in a new batch.
      const Quad backdrop = s.quads.back();
      flush();
      renderer.drawIntoBands(batchTexture, backdrop, BlendFunc::premultiplied());
    }
  }
  // Draws the last batch, which no texture change has flushed.
  flush();
}

}  // namespace eng
