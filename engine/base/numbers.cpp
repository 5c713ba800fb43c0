#include "engine/base/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {
namespace {

// strtod would also take a '+', leading spaces and hex floats; the engine never changes the C
// locale, so its decimal point is '.'.
bool plainDecimal(std::string_view text) {
  if (text.empty() || text.front() == '+') return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr("+-.eE", c)) return false;
  return true;
}

template <typename T, typename Convert>
bool parse(std::string_view text, T& out, Convert convert) {
  if (!plainDecimal(text)) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const T value = convert(copy.c_str(), &end);
  if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

bool parseDecimal(std::string_view text, double& out) { return parse(text, out, [](const char* s, char** e) { return std::strtod(s, e); }); }
bool parseDecimal(std::string_view text, float& out) { return parse(text, out, [](const char* s, char** e) { return std::strtof(s, e); }); }

}  // namespace eng
