// engine/render/program.h — shader programs, the program cache and per-sprite program states.
// Every program has the attributes a_position (vec2, window pixels already transformed),
// a_color (vec4, premultiplied) and a_texCoord (vec2), and the uniforms u_projection (mat4)
// and u_texture (sampler2D, unit 0). The standard sprite vertex shader passes v_texCoord and
// v_color to the fragment shader.
// Depends on: base. Needs a current GL context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

namespace shaders {
extern const char* const kSpriteVertex;     // positions already transformed (batched sprites)
extern const char* const kSpriteFragment;   // texture * vertex colour
extern const char* const kSpriteTextureFragment;   // texture alone, for untinted opaque-white quads
}  // namespace shaders

class Program {
 public:
  // Compiles and links; on failure logs the compiler's message and returns null.
  static std::shared_ptr<Program> create(const std::string& vertexSource, const std::string& fragmentSource);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  unsigned glName() const { return name_; }
  int uniformLocation(const std::string& name) const;   // -1 when absent
  void use() const;
  // Uniform uploads for the program in use (callbacks of a program state call these).
  void setUniformMatrix3(int location, const float* m9, bool transpose = false) const;
  void setUniformMatrix4(int location, const float* m16) const;
  void setUniformFloat(int location, float v) const;
  void setUniformVec4(int location, const float* v4) const;
  void setUniformInt(int location, int v) const;
  // The renderer trims quads to the part of their texture that is not transparent, which
  // holds only for programs that draw nothing (0, 0, 0, 0) where the texel is transparent,
  // as a colour matrix or a tint does. A program that draws there says so.
  void setDrawsOutsideTexture(bool outside) { drawsOutsideTexture_ = outside; }
  bool drawsOutsideTexture() const { return drawsOutsideTexture_; }
  // A program whose alpha is its texel's (a colour matrix on rgb) says so: its quads of
  // opaque pictures then draw without blending, as the standard program's do.
  void setKeepsTextureAlpha(bool keeps) { keepsTextureAlpha_ = keeps; }
  bool keepsTextureAlpha() const { return keepsTextureAlpha_; }

 private:
  friend class Renderer;
  Program() = default;
  unsigned name_ = 0;
  mutable std::unordered_map<std::string, int> locations_;
  // The renderer's per-program bookkeeping: u_projection's location and which projection
  // was uploaded last, so a program is only told about a new projection once.
  int projectionLocation_ = -1;
  uint64_t projectionStamp_ = 0;
  void* context_ = nullptr;   // the GL context the name belongs to
  bool drawsOutsideTexture_ = false;
  bool keepsTextureAlpha_ = false;
};

using ProgramPtr = std::shared_ptr<Program>;

class ProgramCache {
 public:
  ProgramPtr get(const std::string& key) const;   // null when absent
  void add(const std::string& key, ProgramPtr program);
  ProgramPtr standardSprite();                    // built on first use, key "sprite"
  // What the standard program draws when every vertex colour is opaque white (the colour
  // would multiply by one): the same pixels for one interpolated value less per pixel.
  ProgramPtr textureOnlySprite();                 // built on first use, key "sprite-texture"

 private:
  ProgramPtr builtIn(const std::string& key, const char* fragmentSource);
  std::unordered_map<std::string, ProgramPtr> programs_;
};

// A program plus the uniforms one sprite draws with. Uniform callbacks run each time a
// sprite using the state is drawn, after the program is bound.
class ProgramState {
 public:
  explicit ProgramState(ProgramPtr program) : program_(std::move(program)) {}
  using UniformCallback = std::function<void(const Program& program, int location)>;
  void setUniformCallback(const std::string& uniform, UniformCallback callback);
  const ProgramPtr& program() const { return program_; }
  void applyUniforms() const;

 private:
  ProgramPtr program_;
  std::vector<std::pair<std::string, UniformCallback>> callbacks_;
};

using ProgramStatePtr = std::shared_ptr<ProgramState>;

}  // namespace eng
