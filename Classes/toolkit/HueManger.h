// HueManger: the hue tint of the dressing scenes. It turns an angle into a 3x3 matrix that
// rotates colours about the grey axis, and hands out program states that draw a sprite
// through that matrix. Every state made from one object uploads that object's one matrix,
// so a later angle retints every sprite that uses an earlier state of the same object.
//
// Tinters live for the whole process: create() keeps each in a process-lifetime list, which
// is what keeps the raw pointers in the look state (huemanger, huemanger1, huemanger333) and
// the uniform callbacks valid.
#pragma once

#include <memory>

#include "engine/render/program.h"

class HueManger : public std::enable_shared_from_this<HueManger> {
 public:
  static constexpr const char* kProgramKey = "hue_program";

  static std::shared_ptr<HueManger> create();
  virtual ~HueManger() = default;

  // Null only when the shared program cannot be built (no renderer, or it failed to compile;
  // one log line); the sprite then draws untinted.
  eng::ProgramStatePtr getHueGLProgramState(float degrees);

  // Row-major 3x3: element (r, c) at 3r + c.
  static void hueMatrix(float* matrix, float radians);
  static void xRotateMat(float* matrix, float rs, float rc);
  static void yRotateMat(float* matrix, float rs, float rc);
  static void zRotateMat(float* matrix, float rs, float rc);
  // out = second x first; out may alias either input.
  static void matrixMult(const float* first, const float* second, float* out);
  static const char* colorRotationShaderBody();
  // The radians getHueGLProgramState uses: the division in single precision, the product
  // with 2*pi in double, rounded back to single.
  static float radiansFor(float degrees);

  void hueUniformCallback(const eng::Program& program, int uniform) const;
  const float* getMatrix() const { return matrix; }

  float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

 protected:
  HueManger() = default;
};
