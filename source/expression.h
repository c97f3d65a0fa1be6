// SPDX-License-Identifier: MIT
// The expression of an #if or #elif line: 64-bit integers, names and
// "defined", with C's operators, precedence and short-circuit.
#ifndef MARLOVEN_SOURCE_EXPRESSION_H_
#define MARLOVEN_SOURCE_EXPRESSION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace marloven {

class DefineList;

/// Deepest nesting of parentheses an expression may hold.
inline constexpr int kMaxExpressionDepth = 1000;

/// Evaluates `text`: decimal integers, names (a current definition stands
/// for its value, which must read as an integer; any other name is 0),
/// `defined NAME` and `defined(NAME)` (names plain or quoted), unary
/// `! - +`, binary `* / % + - < <= > >= == != && ||` and parentheses.
/// Arithmetic wraps around at 64 bits. Returns true with *value set, or
/// false with *error saying what is wrong (a text that cannot be read, a
/// division by zero, a value that is not an integer). An operand that
/// short-circuit leaves unevaluated can raise no error but a reading one.
bool EvaluateExpression(std::string_view text, const DefineList& defines, int64_t* value,
                        std::string* error);

/// Reads `text` as an integer: optional white space, an optional sign,
/// decimal digits within 64 bits, optional white space. Returns false for
/// anything else.
bool ReadInteger(std::string_view text, int64_t* value);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_EXPRESSION_H_
