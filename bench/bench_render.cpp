// Rendering benchmark: one scene of 2,000 sprites (64 x 64, 8 textures with alpha) drawn
// two ways in 768 x 1024 headless windows, frame by frame in alternation:
//   engine  — eng::Sprite nodes in a Scene, drawn by Director::drawFrame through our batcher;
//   sdl     — SDL2's own SDL_Renderer (GLES2 backend, batching on), SDL_RenderCopy per sprite.
// Each frame ends with glFinish, so llvmpipe's rasterisation is inside the measured time.
// The two renderers live on separate windows: SDL_Renderer makes its own GL context on its
// window, and ours stays current on the other, so neither sees the other's GL state.
// Positions come from a seeded generator; the textures are put in a fixed seeded shuffle
// (the hard case: nearly every sprite changes texture) and, as a second figure, in 8 groups
// in z order. The last line is the ratio of median frame times for the shuffled order, the
// line before it the same ratio for the grouped order.
// --benchmark_min_time=S (the test command's short pass) measures fewer frames: S * 200,
// at least 20; without it, 150.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"

namespace {

constexpr int kWidth = 768, kHeight = 1024;
constexpr int kSprites = 2000, kTextures = 8, kSide = 64;
constexpr int kWarmupFrames = 10, kFullFrames = 150, kMinFrames = 20;

struct Placement {
  int texture;
  float x, y;   // bottom-left corner, bottom-left origin
};

// A soft disc with a coloured rim: alpha falls off towards the edge.
eng::Image spriteImage(int index) {
  eng::Image im;
  im.width = im.height = kSide;
  im.rgba.resize(size_t(kSide) * kSide * 4);
  const float hue = float(index) / kTextures;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &im.rgba[(size_t(y) * kSide + x) * 4];
      p[0] = uint8_t(127 + 127 * std::sin(6.283f * hue));
      p[1] = uint8_t(127 + 127 * std::sin(6.283f * (hue + 0.33f)));
      p[2] = uint8_t(127 + 127 * std::sin(6.283f * (hue + 0.66f)));
      p[3] = uint8_t(std::clamp(1.f - d, 0.f, 1.f) * 255.f);
    }
  return im;
}

std::vector<Placement> makeScene(bool shuffled) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> px(0.f, kWidth - kSide), py(0.f, kHeight - kSide);
  std::vector<Placement> scene(kSprites);
  for (int i = 0; i < kSprites; ++i) scene[i] = {i * kTextures / kSprites, px(rng), py(rng)};
  if (shuffled) {
    std::vector<int> textures(kSprites);
    for (int i = 0; i < kSprites; ++i) textures[i] = i % kTextures;
    std::shuffle(textures.begin(), textures.end(), rng);
    for (int i = 0; i < kSprites; ++i) scene[i].texture = textures[i];
  }
  return scene;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Result {
  double engineMs, sdlMs;
  int engineDrawCalls;
};

Result run(int frames, eng::Window& window, SDL_Renderer* sdl, const std::vector<SDL_Texture*>& sdlTextures,
           const std::vector<eng::TexturePtr>& textures, const std::vector<Placement>& placements) {
  window.makeCurrent();
  eng::Renderer renderer;
  eng::Director director(&renderer, eng::Size(kWidth, kHeight));
  auto scene = eng::Scene::create();
  for (const Placement& p : placements) {
    auto sprite = eng::Sprite::createWithTexture(textures[p.texture]);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition({p.x, p.y});
    scene->addChild(sprite);
  }
  director.runWithScene(scene);

  std::vector<SDL_FRect> rects;
  for (const Placement& p : placements)
    rects.push_back({p.x, float(kHeight - kSide) - p.y, float(kSide), float(kSide)});   // SDL is top-left

  auto engineFrame = [&] {
    window.makeCurrent();
    director.drawFrame();
    glFinish();
  };
  auto sdlFrame = [&] {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (size_t i = 0; i < placements.size(); ++i)
      SDL_RenderCopyF(sdl, sdlTextures[placements[i].texture], nullptr, &rects[i]);
    SDL_RenderFlush(sdl);
    glFinish();   // SDL's context is current after its flush
  };
  for (int i = 0; i < kWarmupFrames; ++i) {
    engineFrame();
    sdlFrame();
  }
  std::vector<double> ours, theirs;
  for (int i = 0; i < frames; ++i) {
    auto t = Clock::now();
    engineFrame();
    ours.push_back(msSince(t));
    t = Clock::now();
    sdlFrame();
    theirs.push_back(msSince(t));
  }
  // Our GL objects are deleted only in our own context.
  window.makeCurrent();
  return {median(ours), median(theirs), renderer.drawCalls()};
}

// The game's scenes are fill-bound: what does blending cost on a full-window layer? The same
// opaque picture is drawn as it is (the renderer turns blending off) and with one texel just
// short of opaque (blending stays on), kLayers deep, frame by frame in alternation.
struct LayerResult {
  double offMs, onMs;   // per layer
};

LayerResult runLayers(int frames, eng::Window& window) {
  constexpr int kLayers = 8;
  window.makeCurrent();
  eng::Image picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.rgba.resize(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
      p[0] = uint8_t(x * 255 / kWidth);
      p[1] = uint8_t(y * 255 / kHeight);
      p[2] = uint8_t((x + y) & 255);
      p[3] = 255;
    }
  const eng::TexturePtr opaque = eng::Texture2D::fromImage(picture, "opaque layer");
  picture.rgba[3] = 254;
  const eng::TexturePtr almost = eng::Texture2D::fromImage(picture, "almost opaque layer");
  eng::Renderer renderer;
  const eng::Color4B white{255, 255, 255, 255};
  const eng::Quad quad{{0, 0, white, 0, 1}, {float(kWidth), 0, white, 1, 1}, {0, float(kHeight), white, 0, 0},
                       {float(kWidth), float(kHeight), white, 1, 0}};
  auto frame = [&](const eng::Texture2D* texture) {
    renderer.beginFrame(kWidth, kHeight);
    for (int i = 0; i < kLayers; ++i) renderer.drawQuad(texture, quad, eng::BlendFunc::premultiplied());
    renderer.endFrame();
    glFinish();
  };
  for (int i = 0; i < kWarmupFrames; ++i) {
    frame(opaque.get());
    frame(almost.get());
  }
  std::vector<double> off, on;
  for (int i = 0; i < frames; ++i) {
    auto t = Clock::now();
    frame(opaque.get());
    off.push_back(msSince(t) / kLayers);
    t = Clock::now();
    frame(almost.get());
    on.push_back(msSince(t) / kLayers);
  }
  return {median(off), median(on)};
}

}  // namespace

int framesFor(int argc, char** argv) {
  constexpr const char* kMinTime = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kMinTime, std::strlen(kMinTime)) == 0)
      return std::clamp(int(std::atof(argv[i] + std::strlen(kMinTime)) * 200), kMinFrames, kFullFrames);
  return kFullFrames;
}

int main(int argc, char** argv) {
  const int frames = framesFor(argc, argv);
  eng::WindowConfig config;
  config.width = kWidth;
  config.height = kHeight;
  config.headless = true;
  config.vsync = false;
  auto window = eng::Window::create(config);
  if (!window) {
    std::fprintf(stderr, "bench_render: no GL ES 2 window\n");
    return 1;
  }
  std::vector<eng::TexturePtr> textures;
  std::vector<eng::Image> images;
  for (int i = 0; i < kTextures; ++i) {
    images.push_back(spriteImage(i));
    textures.push_back(eng::Texture2D::fromImage(images.back(), "bench"));
  }

  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* sdlWindow = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = sdlWindow ? SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_RendererInfo info{};
  if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0) {
    std::fprintf(stderr, "bench_render: no SDL renderer: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<SDL_Texture*> sdlTextures;
  for (const eng::Image& im : images) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(t, nullptr, im.rgba.data(), kSide * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // SDL samples nearest by default; ours are linear, and the same picture needs the same filter.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    sdlTextures.push_back(t);
  }

  auto depthBits = [] {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits;
  };
  SDL_RenderFlush(sdl);
  const int sdlDepth = depthBits();
  window->makeCurrent();
  std::printf("depth bits: engine window %d, sdl_renderer window %d\n", depthBits(), sdlDepth);
  std::printf("bench_render: %d sprites of %dx%d from %d textures, %dx%d, %d frames, SDL renderer '%s', GL '%s'\n",
              kSprites, kSide, kSide, kTextures, kWidth, kHeight, frames, info.name,
              (window->makeCurrent(), reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  const Result grouped = run(frames, *window, sdl, sdlTextures, textures, makeScene(false));
  std::printf("grouped by texture:  engine %.3f ms (%d draw calls)   sdl_renderer %.3f ms   ratio %.3f\n",
              grouped.engineMs, grouped.engineDrawCalls, grouped.sdlMs, grouped.engineMs / grouped.sdlMs);
  const Result shuffled = run(frames, *window, sdl, sdlTextures, textures, makeScene(true));
  std::printf("seeded shuffle:      engine %.3f ms (%d draw calls)   sdl_renderer %.3f ms   ratio %.3f\n",
              shuffled.engineMs, shuffled.engineDrawCalls, shuffled.sdlMs, shuffled.engineMs / shuffled.sdlMs);
  const LayerResult layer = runLayers(frames, *window);
  std::printf("full-window opaque layer: blending off %.3f ms, blending on %.3f ms   ratio off/on %.3f\n",
              layer.offMs, layer.onMs, layer.offMs / layer.onMs);
  std::printf("median frame engine: %.3f ms\nmedian frame sdl_renderer: %.3f ms\n", shuffled.engineMs,
              shuffled.sdlMs);
  std::printf("ratio engine/sdl_renderer (grouped): %.3f\n", grouped.engineMs / grouped.sdlMs);
  std::printf("ratio engine/sdl_renderer: %.3f\n", shuffled.engineMs / shuffled.sdlMs);

  for (SDL_Texture* t : sdlTextures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(sdlWindow);
  window->makeCurrent();
  textures.clear();
  return 0;
}
