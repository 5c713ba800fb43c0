// Builds the shared "hue_program" once per process (the standard batched-sprite vertex
// shader plus the colour-rotation fragment) and the circulant hue matrices it draws with.
#include "toolkit/HueManger.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace {

// Tinters are never freed: program states upload from them for as long as any sprite holds
// one, and the scenes keep raw pointers in the look state.
std::vector<std::shared_ptr<HueManger>>& liveTinters() {
  static auto* list = new std::vector<std::shared_ptr<HueManger>>();
  return *list;
}

}  // namespace

std::shared_ptr<HueManger> HueManger::create() {
  std::shared_ptr<HueManger> tinter(new HueManger());
  liveTinters().push_back(tinter);
  return tinter;
}

void HueManger::xRotateMat(float* m, float rs, float rc) {
  const float r[9] = {1, 0, 0, 0, rc, rs, 0, -rs, rc};
  std::memcpy(m, r, sizeof r);
}

void HueManger::yRotateMat(float* m, float rs, float rc) {
  const float r[9] = {rc, 0, -rs, 0, 1, 0, rs, 0, rc};
  std::memcpy(m, r, sizeof r);
}

void HueManger::zRotateMat(float* m, float rs, float rc) {
  const float r[9] = {rc, rs, 0, -rs, rc, 0, 0, 0, 1};
  std::memcpy(m, r, sizeof r);
}

void HueManger::matrixMult(const float* first, const float* second, float* out) {
  float temp[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      float sum = 0.f;
      for (int k = 0; k < 3; ++k) sum += second[3 * r + k] * first[3 * k + c];
      temp[3 * r + c] = sum;
    }
  }
  std::memcpy(out, temp, sizeof temp);
}

void HueManger::hueMatrix(float* m, float radians) {
  const float invSqrt2 = 1.f / std::sqrt(2.f);
  const float invSqrt3 = 1.f / std::sqrt(3.f);
  const float sqrt2OverSqrt3 = std::sqrt(2.f) / std::sqrt(3.f);
  float rot[9];
  // Turn the grey axis onto z, rotate the hue about it, turn the grey axis back.
  xRotateMat(m, invSqrt2, invSqrt2);
  yRotateMat(rot, -invSqrt3, sqrt2OverSqrt3);
  matrixMult(rot, m, m);
  zRotateMat(rot, std::sin(radians), std::cos(radians));
  matrixMult(rot, m, m);
  yRotateMat(rot, invSqrt3, sqrt2OverSqrt3);
  matrixMult(rot, m, m);
  xRotateMat(rot, -invSqrt2, invSqrt2);
  matrixMult(rot, m, m);
}

const char* HueManger::colorRotationShaderBody() {
  return "#ifdef GL_ES\n"
         "precision mediump float;\n"
         "#endif\n"
         "varying vec2 v_texCoord;\n"
         "uniform mat3 u_hue;\n"
         "uniform sampler2D u_texture;\n"
         "void main() {\n"
         "  vec4 texel = texture2D(u_texture, v_texCoord);\n"
         "  gl_FragColor = vec4(u_hue * texel.rgb, texel.a);\n"
         "}\n";
}

float HueManger::radiansFor(float degrees) {
  const float turns = degrees / 360.f;
  return static_cast<float>(static_cast<double>(turns) * 6.283185307179586);
}

void HueManger::hueUniformCallback(const eng::Program& program, int uniform) const {
  // Row-major without transpose: the shader sees the transpose, which is the intended map.
  program.setUniformMatrix3(uniform, matrix, false);
}

eng::ProgramStatePtr HueManger::getHueGLProgramState(float degrees) {
  hueMatrix(matrix, radiansFor(degrees));
  eng::Engine* engine = eng::Engine::tryGet();
  eng::Renderer* renderer = engine ? engine->renderer() : nullptr;
  if (!renderer) {
    eng::log("HueManger: no renderer, sprite drawn without tint");
    return nullptr;
  }
  eng::ProgramCache& cache = renderer->programs();
  eng::ProgramPtr program = cache.get(kProgramKey);
  if (!program) {
    program = eng::Program::create(eng::shaders::kSpriteVertex, colorRotationShaderBody());
    if (!program) {
      eng::log("HueManger: hue program failed to build, sprite drawn without tint");
      return nullptr;
    }
    // The rotation touches rgb only: opaque pictures may draw unblended.
    program->setKeepsTextureAlpha(true);
    cache.add(kProgramKey, program);
  }
  auto state = std::make_shared<eng::ProgramState>(program);
  std::weak_ptr<const HueManger> self = shared_from_this();
  state->setUniformCallback("u_hue", [self](const eng::Program& p, int location) {
    if (auto tinter = self.lock()) tinter->hueUniformCallback(p, location);
  });
  return state;
}
