// engine/base/numbers.h — a decimal number that fills a whole piece of text, for the parsers
// of data files and scripts. The same in every build (the browser's C++ library has no
// floating-point std::from_chars): digits, one optional leading '-', a point and an exponent;
// no '+', no spaces, no hex, no inf or nan, nothing after the number. Out of range is a failure.
// Depends on: the standard library only.
#pragma once

#include <string_view>

namespace eng {

bool parseDecimal(std::string_view text, double& out);
bool parseDecimal(std::string_view text, float& out);

}  // namespace eng
