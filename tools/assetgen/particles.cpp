// tools/assetgen/particles.cpp — the particle descriptions (Apple XML plists in the key set
// particle editors write, which the engine's reader reads) and their small textures. One row
// per effect; every effect names its texture file and embeds nothing. Bursts (taps, stars,
// sparkles on an applied item) have a finite duration so they can remove themselves.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

// GL blend factors by number, as the files carry them.
constexpr int kOne = 1;
constexpr int kSrcAlpha = 770;
constexpr int kOneMinusSrcAlpha = 771;

struct Color4 {
  double r, g, b, a;
};

struct Effect {
  const char* file;
  const char* texture;
  int maxParticles;
  double duration;  // -1: endless
  int emitterType;  // 0 gravity, 1 radius
  double angle, angleVar, speed, speedVar;
  double gravityX, gravityY, radialAcc, radialAccVar, tangentialAcc, tangentialAccVar;
  double life, lifeVar;
  double startSize, startSizeVar, finishSize, finishSizeVar;
  double rotStart, rotStartVar, rotEnd, rotEndVar;
  Color4 start, startVar, finish, finishVar;
  double sourceVarX, sourceVarY;
  double maxRadius, maxRadiusVar, minRadius, minRadiusVar, rotatePerSecond, rotatePerSecondVar;
  int blendSrc, blendDst;
  double emissionRate;
};

constexpr Color4 kNone{0, 0, 0, 0};
constexpr Color4 kWhite{1, 1, 1, 1};
constexpr Color4 kClear{1, 1, 1, 0};

// clang-format off
constexpr Effect kEffects[] = {
  // Main screen glitter: soft gold motes drifting up over the whole screen.
  {"bg.plist", "particle_glow.png", 70, -1, 0, 90, 30, 25, 10, 0, 5, 0, 0, 0, 0, 3.5, 1.0,
   18, 8, 6, 3, 0, 0, 0, 0, {1, 0.85, 0.45, 0.8}, {0, 0.1, 0.2, 0.2}, {1, 0.9, 0.6, 0}, kNone,
   384, 512, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 20},
  // Main screen sparkles: white twinkles that flare and vanish in place.
  {"bg_sparkle.plist", "particle_sparkle.png", 40, -1, 0, 0, 180, 4, 3, 0, 0, 0, 0, 0, 0, 1.4, 0.5,
   36, 14, 0, 0, 0, 45, 90, 45, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0.9, 0.7, 0}, kNone,
   370, 500, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 22},
  // Background sparkle of the map, story, make-up and wedding: small golden stars.
  {"Bgspark.plist", "particle_star.png", 45, -1, 0, 90, 180, 8, 6, 0, 0, 0, 0, 0, 0, 2.0, 0.7,
   26, 10, 2, 2, 0, 180, 180, 90, {1, 0.95, 0.7, 0.9}, {0, 0.05, 0.3, 0.1}, {1, 0.8, 0.5, 0}, kNone,
   384, 512, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 18},
  // Thumbnail tap: a short ring of gold sparkles.
  {"buttonTap.plist", "particle_sparkle.png", 36, 0.3, 0, 0, 180, 150, 50, 0, 0, -80, 20, 0, 0, 0.5, 0.2,
   34, 10, 6, 4, 0, 90, 180, 90, {1, 0.9, 0.4, 1}, {0, 0.1, 0.2, 0}, {1, 0.6, 0.9, 0}, kNone,
   4, 4, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 120},
  // The map's sacred fire in its kund: small flames, gold to orange, that stay a flame's
  // height above the wood instead of piling into one white blaze.
  {"FireParticle.plist", "particle_fire.png", 140, -1, 0, 90, 10, 42, 12, 0, 20, 0, 0, 0, 0, 0.7, 0.2,
   30, 8, 8, 4, 0, 20, 0, 30, {1, 0.7, 0.2, 0.45}, {0, 0.08, 0.05, 0.08}, {0.95, 0.3, 0.05, 0}, kNone,
   14, 3, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 110},
  // Fountain: a jet of droplets thrown up and pulled back down.
  {"Fountain1.plist", "particle_drop.png", 220, -1, 0, 90, 9, 230, 25, 0, -460, 0, 0, 0, 0, 1.05, 0.15,
   14, 5, 8, 3, 0, 0, 0, 0, {0.75, 0.9, 1, 0.9}, {0.1, 0.05, 0, 0.1}, {0.6, 0.8, 1, 0.15}, kNone,
   4, 2, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOneMinusSrcAlpha, 170},
  // Map button tap: a burst of many-coloured stars.
  {"LevelbuttonTap.plist", "particle_star.png", 50, 0.3, 0, 0, 180, 220, 60, 0, -120, 0, 0, 0, 0, 0.7, 0.2,
   36, 12, 8, 4, 0, 180, 360, 180, {1, 0.8, 0.5, 1}, {0, 0.2, 0.5, 0}, {1, 0.5, 0.8, 0}, {0, 0.2, 0.2, 0},
   6, 6, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 170},
  // Flight from a thumbnail to the character: a sparkling comet tail.
  {"MoveParticle.plist", "particle_sparkle.png", 80, 0.6, 0, 0, 180, 20, 10, 0, -30, 0, 0, 0, 0, 0.45, 0.15,
   30, 10, 4, 2, 0, 90, 180, 90, {1, 0.95, 0.75, 1}, {0, 0.05, 0.2, 0}, {1, 0.7, 0.9, 0}, kNone,
   6, 6, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 130},
  // Play button: a swirl of stars rushing out of the button.
  {"RightSel.plist", "particle_star.png", 60, 0.5, 1, 0, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0.8, 0.2,
   34, 10, 6, 4, 0, 180, 360, 90, {1, 0.85, 0.3, 1}, {0, 0.15, 0.3, 0}, {1, 0.4, 0.7, 0}, kNone,
   0, 0, 10, 0, 160, 30, 240, 40, kSrcAlpha, kOne, 120},
  // Falling roses of the wedding hall: four colours, slowly falling and turning.
  {"RoseParticle_1.plist", "particle_rose_red.png", 40, -1, 0, 270, 12, 45, 15, 8, -18, 0, 0, 0, 6, 9, 2,
   40, 12, 34, 10, 0, 180, 360, 180, kWhite, kNone, kWhite, kNone,
   420, 0, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOneMinusSrcAlpha, 4},
  {"RoseParticle_2.plist", "particle_rose_pink.png", 40, -1, 0, 270, 12, 45, 15, -8, -18, 0, 0, 0, 6, 9, 2,
   40, 12, 34, 10, 0, 180, -360, 180, kWhite, kNone, kWhite, kNone,
   420, 0, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOneMinusSrcAlpha, 4},
  {"RoseParticle_3.plist", "particle_rose_white.png", 40, -1, 0, 270, 12, 45, 15, 6, -18, 0, 0, 0, 6, 9, 2,
   40, 12, 34, 10, 0, 180, 360, 180, kWhite, kNone, kWhite, kNone,
   420, 0, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOneMinusSrcAlpha, 4},
  {"RoseParticle_4.plist", "particle_rose_yellow.png", 40, -1, 0, 270, 12, 45, 15, -6, -18, 0, 0, 0, 6, 9, 2,
   40, 12, 34, 10, 0, 180, -360, 180, kWhite, kNone, kWhite, kNone,
   420, 0, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOneMinusSrcAlpha, 4},
  // An item lands on the character: a puff of white and gold sparkles.
  {"Sparkling.plist", "particle_sparkle.png", 50, 0.4, 0, 0, 180, 90, 40, 0, 0, -60, 10, 0, 0, 0.7, 0.2,
   40, 14, 6, 4, 0, 90, 180, 90, {1, 1, 0.85, 1}, {0, 0, 0.15, 0}, {1, 0.75, 0.4, 0}, kNone,
   30, 30, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 125},
  // A new wedding hall: sparkles flash over the whole picture once.
  {"SparklingBg.plist", "particle_sparkle.png", 120, 0.6, 0, 90, 180, 30, 20, 0, 0, 0, 0, 0, 0, 1.0, 0.3,
   50, 20, 4, 4, 0, 90, 180, 90, {1, 1, 0.9, 1}, {0, 0, 0.1, 0}, {1, 0.85, 0.6, 0}, kNone,
   384, 512, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 200},
  // A new dress: sparkles rain over the length of the dress.
  {"SparklingDress.plist", "particle_sparkle.png", 90, 0.6, 0, 270, 40, 60, 30, 0, -40, 0, 0, 0, 0, 0.9, 0.3,
   44, 14, 6, 4, 0, 90, 180, 90, {1, 0.95, 0.8, 1}, {0, 0.05, 0.2, 0}, {1, 0.6, 0.85, 0}, kNone,
   110, 220, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 150},
  // A finished tool or a doli decoration: golden stars bursting outward.
  {"starParticle1.plist", "particle_star.png", 40, 0.3, 0, 0, 180, 170, 50, 0, -100, 0, 0, 0, 0, 0.7, 0.2,
   40, 12, 8, 4, 0, 180, 360, 180, {1, 0.88, 0.3, 1}, {0, 0.1, 0.1, 0}, {1, 0.95, 0.6, 0}, kNone,
   8, 8, 0, 0, 0, 0, 0, 0, kSrcAlpha, kOne, 130},
};
// clang-format on

std::string real(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

void key(std::string& out, const char* name, const std::string& value, const char* type) {
  out += "\t<key>";
  out += name;
  out += "</key>\n\t<";
  out += type;
  out += ">";
  out += value;
  out += "</";
  out += type;
  out += ">\n";
}

void color(std::string& out, const char* prefix, const char* suffix, const Color4& c) {
  const char* parts[] = {"Red", "Green", "Blue", "Alpha"};
  const double values[] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) {
    key(out, (std::string(prefix) + parts[i] + suffix).c_str(), real(values[i]), "real");
  }
}

std::string plist(const Effect& e) {
  std::string o =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  key(o, "angle", real(e.angle), "real");
  key(o, "angleVariance", real(e.angleVar), "real");
  key(o, "blendFuncDestination", std::to_string(e.blendDst), "integer");
  key(o, "blendFuncSource", std::to_string(e.blendSrc), "integer");
  key(o, "duration", real(e.duration), "real");
  key(o, "emissionRate", real(e.emissionRate), "real");
  key(o, "emitterType", std::to_string(e.emitterType), "integer");
  color(o, "finishColor", "", e.finish);
  color(o, "finishColorVariance", "", e.finishVar);
  key(o, "finishParticleSize", real(e.finishSize), "real");
  key(o, "finishParticleSizeVariance", real(e.finishSizeVar), "real");
  key(o, "gravityx", real(e.gravityX), "real");
  key(o, "gravityy", real(e.gravityY), "real");
  key(o, "maxParticles", std::to_string(e.maxParticles), "integer");
  key(o, "maxRadius", real(e.maxRadius), "real");
  key(o, "maxRadiusVariance", real(e.maxRadiusVar), "real");
  key(o, "minRadius", real(e.minRadius), "real");
  key(o, "minRadiusVariance", real(e.minRadiusVar), "real");
  key(o, "particleLifespan", real(e.life), "real");
  key(o, "particleLifespanVariance", real(e.lifeVar), "real");
  key(o, "radialAccelVariance", real(e.radialAccVar), "real");
  key(o, "radialAcceleration", real(e.radialAcc), "real");
  key(o, "rotatePerSecond", real(e.rotatePerSecond), "real");
  key(o, "rotatePerSecondVariance", real(e.rotatePerSecondVar), "real");
  key(o, "rotationEnd", real(e.rotEnd), "real");
  key(o, "rotationEndVariance", real(e.rotEndVar), "real");
  key(o, "rotationStart", real(e.rotStart), "real");
  key(o, "rotationStartVariance", real(e.rotStartVar), "real");
  key(o, "sourcePositionVariancex", real(e.sourceVarX), "real");
  key(o, "sourcePositionVariancey", real(e.sourceVarY), "real");
  key(o, "sourcePositionx", "0", "real");
  key(o, "sourcePositiony", "0", "real");
  key(o, "speed", real(e.speed), "real");
  key(o, "speedVariance", real(e.speedVar), "real");
  color(o, "startColor", "", e.start);
  color(o, "startColorVariance", "", e.startVar);
  key(o, "startParticleSize", real(e.startSize), "real");
  key(o, "startParticleSizeVariance", real(e.startSizeVar), "real");
  key(o, "tangentialAccelVariance", real(e.tangentialAccVar), "real");
  key(o, "tangentialAcceleration", real(e.tangentialAcc), "real");
  key(o, "textureFileName", e.texture, "string");
  o += "</dict>\n</plist>\n";
  return o;
}

// Textures are drawn white or in their own colours; the effect's colours tint them.
void texGlow(cairo_t* cr, int s) { softGlow(cr, s / 2.0, s / 2.0, s / 2.0, hex(0xffffff)); }

void texSparkle(cairo_t* cr, int s) { drawSparkle(cr, s / 2.0, s / 2.0, s / 2.0 - 1, hex(0xffffff)); }

void texStar(cairo_t* cr, int s) {
  softGlow(cr, s / 2.0, s / 2.0, s / 2.0, hex(0xffffff, 0.5));
  starPath(cr, s / 2.0, s / 2.0, s * 0.42, s * 0.18, 5);
  setColor(cr, hex(0xffffff));
  cairo_fill(cr);
}

void texFire(cairo_t* cr, int s) {
  cairo_pattern_t* p = cairo_pattern_create_radial(s / 2.0, s * 0.55, 0, s / 2.0, s / 2.0, s / 2.0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, 0.7);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

void texDrop(cairo_t* cr, int s) {
  const double c = s / 2.0;
  cairo_arc(cr, c, c, s * 0.4, 0, 2 * kPi);
  cairo_pattern_t* p = cairo_pattern_create_radial(c - s * 0.12, c - s * 0.12, 0, c, c, s * 0.42);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0.9, 0.95, 1, 0.75);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.8, 0.9, 1, 0.1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void texPetal(cairo_t* cr, int s, Rgba c) {
  // A single curled rose petal, shaded from its base to its rim.
  cairo_save(cr);
  cairo_translate(cr, s / 2.0, s / 2.0);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, s * 0.42);
  cairo_curve_to(cr, s * 0.5, s * 0.2, s * 0.45, -s * 0.35, s * 0.1, -s * 0.42);
  cairo_curve_to(cr, 0, -s * 0.3, -s * 0.05, -s * 0.45, -s * 0.15, -s * 0.4);
  cairo_curve_to(cr, -s * 0.48, -s * 0.3, -s * 0.5, s * 0.2, 0, s * 0.42);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(-s * 0.05, -s * 0.1, 0, 0, 0, s * 0.5);
  cairo_pattern_add_color_stop_rgba(p, 0, lighter(c, 0.3).r, lighter(c, 0.3).g, lighter(c, 0.3).b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, darker(c, 0.25).r, darker(c, 0.25).g, darker(c, 0.25).b, 1);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  setColor(cr, darker(c, 0.4));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The vein down the middle.
  cairo_move_to(cr, 0, s * 0.38);
  cairo_curve_to(cr, s * 0.05, s * 0.1, s * 0.02, -s * 0.1, 0, -s * 0.25);
  setColor(cr, darker(c, 0.2));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void writeParticles(Pack& pack) {
  for (const Effect& e : kEffects) pack.addText(e.file, plist(e));

  struct Texture {
    const char* name;
    int size;
    void (*draw)(cairo_t*, int);
  };
  constexpr Texture kTextures[] = {
      {"particle_glow.png", 32, texGlow},   {"particle_sparkle.png", 48, texSparkle},
      {"particle_star.png", 48, texStar},   {"particle_fire.png", 64, texFire},
      {"particle_drop.png", 24, texDrop},
  };
  for (const Texture& t : kTextures) {
    Canvas c(t.size, t.size);
    t.draw(c.cr(), t.size);
    pack.addImage(t.name, c.surface());
  }
  struct Petal {
    const char* name;
    uint32_t color;
  };
  constexpr Petal kPetals[] = {{"particle_rose_red.png", 0xd0122c},
                               {"particle_rose_pink.png", 0xf27aa6},
                               {"particle_rose_white.png", 0xfbf3ee},
                               {"particle_rose_yellow.png", 0xf6cc2e}};
  for (const Petal& p : kPetals) {
    Canvas c(48, 48);
    texPetal(c.cr(), 48, hex(p.color));
    pack.addImage(p.name, c.surface());
  }
}

}  // namespace assetgen
