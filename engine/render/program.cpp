// Programs are linked with fixed attribute locations, so one vertex layout serves every
// program and switching programs never re-points the attributes.
#include "engine/render/program.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/render/gl_internal.h"

namespace eng {

namespace shaders {
// Positions are only multiplied by the projection, so any sprite transform has to be applied to
// the vertices beforehand. The three attribute names must match those bound in Program::create.
const char* const kSpriteVertex = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* const kSpriteFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Leaves out v_color although the vertex shader still writes it; GLSL lets a varying go unread, so
// both fragment shaders link with the same vertex shader.
const char* const kSpriteTextureFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
}  // namespace shaders

namespace {

// Turns GL's message for a shader or a program into one line of text; isProgram must match the
// kind of object, since GL has separate queries for each.
std::string infoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating zero, so 1 means an empty message.
  if (length <= 1) return "(no message)";
  std::vector<char> text(size_t(length) + 1, 0);
  if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
  else glGetShaderInfoLog(object, length, nullptr, text.data());
  std::string s(text.data());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  // Trailing line ends are already gone; inner ones become spaces, so "a\nb\n" is logged as "a b".
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// Returns a shader name the caller must delete, or 0 after logging the reason and deleting the
// failed shader.
GLuint compile(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log("program: %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
        infoLog(shader, false).c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::shared_ptr<Program> Program::create(const std::string& vertexSource, const std::string& fragmentSource) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  if (!vs) return nullptr;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  GLuint name = glCreateProgram();
  glAttachShader(name, vs);
  glAttachShader(name, fs);
  // Attribute bindings take effect only at the next link, so these calls must stay before
  // glLinkProgram.
  glBindAttribLocation(name, 0, "a_position");
  glBindAttribLocation(name, 1, "a_color");
  glBindAttribLocation(name, 2, "a_texCoord");
  glLinkProgram(name);
  // GL only marks an attached shader for deletion, so both live on until the program itself goes,
  // and neither exit below has to free them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok) {
    log("program: link failed: %s", infoLog(name, true).c_str());
    glDeleteProgram(name);
    return nullptr;
  }
  // The constructor is private, which rules out std::make_shared here.
  std::shared_ptr<Program> p(new Program);
  p->name_ = name;
  p->context_ = gl_internal::currentContext();
  p->projectionLocation_ = glGetUniformLocation(name, "u_projection");
  // u_texture needs no upload: uniforms start at 0 when linked, and the sampler is unit 0.
  return p;
}

Program::~Program() {
  // Deleting a program that is in use is deferred by GL until it is replaced, so this is safe
  // even mid-frame.
  if (name_ && gl_internal::isCurrent(context_)) glDeleteProgram(name_);
}

// Remembers the answer per name, including -1 for an absent uniform, so a miss doesn't query GL
// again either.
int Program::uniformLocation(const std::string& name) const {
  if (auto it = locations_.find(name); it != locations_.end()) return it->second;
  const int location = glGetUniformLocation(name_, name.c_str());
  locations_.emplace(name, location);
  return location;
}

void Program::use() const { glUseProgram(name_); }

void Program::setUniformMatrix3(int location, const float* m9, bool transpose) const {
  if (location < 0) return;
  if (!transpose) {
    glUniformMatrix3fv(location, 1, GL_FALSE, m9);
    return;
  }
  // GL ES 2 refuses transpose = GL_TRUE, so transpose here.
  const float t[9] = {m9[0], m9[3], m9[6], m9[1], m9[4], m9[7], m9[2], m9[5], m9[8]};
  // GL reads matrices by column: for input 0 to 8 stored by rows, t holds 0, 3, 6, 1, 4, 7, 2, 5,
  // 8.
  glUniformMatrix3fv(location, 1, GL_FALSE, t);
}

void Program::setUniformMatrix4(int location, const float* m16) const {
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m16);
}
void Program::setUniformFloat(int location, float v) const {
  if (location >= 0) glUniform1f(location, v);
}
void Program::setUniformVec4(int location, const float* v4) const {
  if (location >= 0) glUniform4fv(location, 1, v4);
}
void Program::setUniformInt(int location, int v) const {
  if (location >= 0) glUniform1i(location, v);
}

ProgramPtr ProgramCache::get(const std::string& key) const {
  auto it = programs_.find(key);
  return it == programs_.end() ? nullptr : it->second;
}

// A null program is ignored and leaves an existing entry alone; otherwise the key's entry is
// replaced, while holders of the old pointer keep that program alive.
void ProgramCache::add(const std::string& key, ProgramPtr program) {
  if (program) programs_[key] = std::move(program);
}

// The key alone decides a hit: a program added earlier under the same key is returned and
// fragmentSource goes unused. A failed build isn't stored, so the next call compiles and logs
// again.
ProgramPtr ProgramCache::builtIn(const std::string& key, const char* fragmentSource) {
  if (auto p = get(key)) return p;
  ProgramPtr p = Program::create(shaders::kSpriteVertex, fragmentSource);
  if (p) add(key, p);
  return p;
}

ProgramPtr ProgramCache::standardSprite() { return builtIn("sprite", shaders::kSpriteFragment); }
ProgramPtr ProgramCache::textureOnlySprite() { return builtIn("sprite-texture", shaders::kSpriteTextureFragment); }

// Setting a uniform again replaces its callback in place, keeping its position in the call order.
void ProgramState::setUniformCallback(const std::string& uniform, UniformCallback callback) {
  for (auto& entry : callbacks_)
    if (entry.first == uniform) {
      entry.second = std::move(callback);
      return;
    }
  callbacks_.emplace_back(uniform, std::move(callback));
}

// Runs callbacks in the order their uniforms were first set, without binding the program. An
// absent uniform still gets its callback, with location -1, which Program's setters ignore.
void ProgramState::applyUniforms() const {
  if (!program_) return;
  for (const auto& [uniform, callback] : callbacks_)
    if (callback) callback(*program_, program_->uniformLocation(uniform));
}

}  // namespace eng
