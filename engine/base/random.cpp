/*
 * Keeps one Random, built on first use with seed 5489.
 */
#include "engine/base/random.h"

namespace eng {

Random& sharedRandom() {
  static Random instance;
  return instance;
}

}  // namespace eng
