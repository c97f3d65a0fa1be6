// SPDX-License-Identifier: MIT

#include "source/expression.h"

#include <initializer_list>

#include "defines/define_list.h"
#include "text/white_space.h"
#include "text/word_scanner.h"

namespace marloven {
namespace {

// The binary operators, each with its C precedence level (higher binds
// tighter).
enum class Op { kNone, kOr, kAnd, kEq, kNe, kLt, kLe, kGt, kGe, kAdd, kSub, kMul, kDiv, kMod };

// Binary compares these numbers with the lowest level it may take, so only their order matters.
// Operators with the same number group from the left, and kNone stays below the 1 that a whole
// expression starts from.
int LevelOf(Op op) {
  switch (op) {
    case Op::kOr: return 1;
    case Op::kAnd: return 2;
    case Op::kEq:
    case Op::kNe: return 3;
    case Op::kLt:
    case Op::kLe:
    case Op::kGt:
    case Op::kGe: return 4;
    case Op::kAdd:
    case Op::kSub: return 5;
    case Op::kMul:
    case Op::kDiv:
    case Op::kMod: return 6;
    case Op::kNone: break;
  }
  return 0;
}

// A byte that ends a plain name: white space, an operator's, a parenthesis
// or a quote.
bool EndsName(char c) {
  // A dot is not in the list, so A.B is one name. The same test decides where a number may stop,
  // which is why 12abc is refused instead of being read as 12 and a name.
  switch (c) {
    case '!': case '*': case '/': case '%': case '+': case '-': case '<': case '>':
    case '=': case '&': case '|': case '(': case ')': case '"': case '\'':
      return true;
    default:
      return IsWhiteSpace(c);
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds the decimal digit `digit` to *value; false when it leaves 64 bits
// (the magnitude may reach 2^63 when `negative`).
bool AddDigit(uint64_t* value, int digit, bool negative) {
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  // Tested before multiplying, so the product cannot overflow. With the positive limit
  // 9223372036854775807 and *value at 922337203685477580, a digit 7 gives a bound of
  // 922337203685477580 and passes; a digit 8 gives 922337203685477579 and fails.
  if (*value > (limit - static_cast<uint64_t>(digit)) / 10) return false;
  *value = *value * 10 + static_cast<uint64_t>(digit);
  return true;
}

// What is shown of the text at a place that cannot be read.
std::string Excerpt(std::string_view text) {
  constexpr size_t kShown = 20;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

// Sums, differences and products are formed unsigned, since signed overflow is undefined, and come
// back through here: 2^63 turns into INT64_MIN.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

// The pieces of a message, one after the other.
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

// Reads and computes in one pass by recursive descent: Binary takes operands from Unary, Unary
// from Primary, and Primary calls Binary again inside parentheses. All of them move the one cursor
// at_. The first failure stores its text in error_ and travels up as false. The cursor and depth
// are not reset, so an object serves one expression, and the text and definitions must outlive it.
class Evaluator {
 public:
  Evaluator(std::string_view text, const DefineList& defines) : text_(text), defines_(defines) {}

  bool Run(int64_t* value, std::string* error) {
    SkipBlanks();
    if (at_ == text_.size()) return Fail(error, "the expression is missing");
    // Level 1 admits all the binary operators. *value may be written even when Run then fails: "1
    // 2" leaves 1 there before the 2 is refused.
    if (!Binary(1, true, value)) return Fail(error, error_);
    SkipBlanks();
    // Binary stops without an error at whatever is not an operator, so a surplus ")" or a single
    // "=" comes to light only here.
    if (at_ != text_.size()) {
      return Fail(error, Join({"\"", Excerpt(text_.substr(at_)),
                               "\" cannot be read after the expression"}));
    }
    return true;
  }

 private:
  static bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
  }

  bool Error(const std::string& text) {
    error_ = text;
    return false;
  }

  void SkipBlanks() { at_ = SkipWhiteSpace(text_, at_); }

  bool Next(char c) const { return at_ < text_.size() && text_[at_] == c; }

  // At the end of the text the piece is empty or shorter than the token and compares unequal, so
  // no bounds check is needed as long as at_ stays within the text.
  bool NextIs(std::string_view token) const { return text_.substr(at_, token.size()) == token; }

  // The binary operator at the cursor, and its length.
  Op PeekOp(size_t* length) {
    SkipBlanks();
    *length = 2;
    // The two-byte operators go first; otherwise "<=" would be taken as "<" and leave a stray "=".
    // The operator itself is not consumed, because Binary may have to leave it to an outer call.
    if (NextIs("||")) return Op::kOr;
    if (NextIs("&&")) return Op::kAnd;
    if (NextIs("==")) return Op::kEq;
    if (NextIs("!=")) return Op::kNe;
    if (NextIs("<=")) return Op::kLe;
    if (NextIs(">=")) return Op::kGe;
    *length = 1;
    if (at_ >= text_.size()) return Op::kNone;
    switch (text_[at_]) {
      case '<': return Op::kLt;
      case '>': return Op::kGt;
      case '+': return Op::kAdd;
      case '-': return Op::kSub;
      case '*': return Op::kMul;
      case '/': return Op::kDiv;
      case '%': return Op::kMod;
      default: return Op::kNone;
    }
  }

  // Operators of at least `level`, left to right; `live` is false in an
  // operand that short-circuit does not evaluate.
  bool Binary(int level, bool live, int64_t* value) {
    int64_t left;
    if (!Unary(live, &left)) return false;
    for (;;) {
      size_t length;
      const Op op = PeekOp(&length);
      const int op_level = LevelOf(op);
      // An operator that binds too loosely stays unread for the caller that asked for a lower
      // level.
      if (op == Op::kNone || op_level < level) break;
      at_ += length;
      const bool right_live =
          live && !(op == Op::kAnd && left == 0) && !(op == Op::kOr && left != 0);
      int64_t right;
      // Asking for one level more makes equal operators group from the left. In 10 - 3 - 2 the
      // right operand stops at 3, left becomes 7, and the loop then takes away 2 to give 5.
      if (!Binary(op_level + 1, right_live, &right)) return false;
      // A dead operand is still read to its end, so the cursor moves on and reading errors show,
      // but nothing is computed. In 0 && 1 / 0 the division is passed over here.
      if (!live) continue;
      if (!Apply(op, left, right, right_live, &left)) return false;
    }
    *value = live ? left : 0;
    return true;
  }

  bool Apply(Op op, int64_t left, int64_t right, bool right_live, int64_t* result) {
    const uint64_t l = static_cast<uint64_t>(left);
    const uint64_t r = static_cast<uint64_t>(right);
    switch (op) {
      case Op::kOr: *result = left != 0 || (right_live && right != 0); return true;
      case Op::kAnd: *result = left != 0 && right_live && right != 0; return true;
      case Op::kEq: *result = left == right; return true;
      case Op::kNe: *result = left != right; return true;
      case Op::kLt: *result = left < right; return true;
      case Op::kLe: *result = left <= right; return true;
      case Op::kGt: *result = left > right; return true;
      case Op::kGe: *result = left >= right; return true;
      case Op::kAdd: *result = Wrap(l + r); return true;
      case Op::kSub: *result = Wrap(l - r); return true;
      case Op::kMul: *result = Wrap(l * r); return true;
      // Division drops the fraction toward zero and the remainder takes the sign of the left side:
      // -7 / 2 is -3 and -7 % 3 is -1.
      case Op::kDiv:
      case Op::kMod:
        if (right == 0) return Error("division by zero");
        // The one quotient beyond 64 bits wraps around.
        if (right == -1) {
          *result = op == Op::kDiv ? Wrap(0 - l) : 0;
        } else {
          *result = op == Op::kDiv ? left / right : left % right;
        }
        return true;
      case Op::kNone: break;
    }
    return true;
  }

  // A run of unary operators before an operand, applied from the inside out.
  bool Unary(bool live, int64_t* value) {
    // Collected in a string instead of by recursion, so a very long run of signs does not use up
    // the call stack.
    std::string ops;
    for (;;) {
      SkipBlanks();
      if (Next('!') && !NextIs("!=")) {
        ops.push_back('!');
      } else if (Next('-') || Next('+')) {
        ops.push_back(text_[at_]);
      } else {
        break;
      }
      ++at_;
    }
    int64_t operand;
    if (!Primary(live, &operand)) return false;
    // The operator nearest the operand comes first: -!0 makes 1 and then -1. A "+" changes
    // nothing.
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
      if (*op == '!') operand = operand == 0;
      if (*op == '-') operand = Wrap(0 - static_cast<uint64_t>(operand));
    }
    *value = operand;
    return true;
  }

  // A plain or quoted name at the cursor, or an error.
  bool Name(std::string* name, const char* what) {
    SkipBlanks();
    if (Next('"') || Next('\'')) {
      if (GetQuotedWord(name, kWordMaxLen, text_, &at_) < 0) {
        return Error(Join({"the quoted name ", what, " cannot be read"}));
      }
      return true;
    }
    const size_t start = at_;
    while (at_ < text_.size() && !EndsName(text_[at_])) ++at_;
    // A plain name may hold digits but not begin with one; a quoted name has returned above and is
    // not held to this.
    if (at_ == start || IsDigit(text_[start])) {
      at_ = start;
      return Error(Join({"a name is missing ", what}));
    }
    name->assign(text_.substr(start, at_ - start));
    return true;
  }

  bool Primary(bool live, int64_t* value) {
    SkipBlanks();
    if (at_ == text_.size()) return Error("an operand is missing at the end");
    const char c = text_[at_];
    if (c == '(') {
      // Each open parenthesis adds several nested calls, so this count bounds the stack. It goes
      // down only on success, as an error ends the evaluation.
      if (++depth_ > kMaxExpressionDepth) {
        return Error(Join({"parentheses are nested more than ",
                           std::to_string(kMaxExpressionDepth), " deep"}));
      }
      ++at_;
      if (!Binary(1, live, value)) return false;
      SkipBlanks();
      if (!Next(')')) return Error("a \")\" is missing");
      ++at_;
      --depth_;
      return true;
    }
    if (IsDigit(c)) {
      const size_t start = at_;
      uint64_t number = 0;
      for (; at_ < text_.size() && IsDigit(text_[at_]); ++at_) {
        // The sign is a separate unary operator, so 9223372036854775808 is refused even after "-".
        // A definition's value may be -9223372036854775808, because ReadInteger sees sign and
        // digits together.
        if (!AddDigit(&number, text_[at_] - '0', false)) {
          while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
          return Error(
              Join({"the number ", text_.substr(start, at_ - start), " is beyond 64 bits"}));
        }
      }
      if (at_ < text_.size() && !EndsName(text_[at_])) {
        return Error(Join({"\"", Excerpt(text_.substr(start)), "\" is not a decimal number"}));
      }
      *value = static_cast<int64_t>(number);
      return true;
    }
    if (c != '"' && c != '\'' && EndsName(c)) {
      return Error(Join({"\"", Excerpt(text_.substr(at_)), "\" cannot be read"}));
    }
    std::string name;
    if (!Name(&name, "here")) return false;
    // Quotes turn the keyword into an ordinary name. The test uses c, the first byte, because Name
    // has already moved the cursor.
    if (c != '"' && c != '\'' && EqualsDefined(name)) return Defined(value);
    const DefineEntry* entry = defines_.FindActive(name);
    if (entry == nullptr) {
      *value = 0;
      return true;
    }
    // Comes after the name is read but before its value is, so 0 && WORD gives 0 whatever WORD
    // stands for.
    if (!live) {
      *value = 0;
      return true;
    }
    // The value must be an integer by itself: it is not evaluated, so a definition as "1 + 1" or
    // as another name is an error.
    if (!ReadInteger(entry->value(), value)) {
      return Error(Join({"\"", name, "\" stands for \"", Excerpt(entry->value()),
                         "\", which is not an integer"}));
    }
    return true;
  }

  static bool EqualsDefined(std::string_view name) {
    if (name.size() != 7) return false;
    for (size_t i = 0; i < 7; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != "defined"[i]) return false;
    }
    return true;
  }

  // The operand of "defined", with or without parentheses.
  bool Defined(int64_t* value) {
    // Takes a single name, so defined ONE + 1 adds 1 to the answer. Its parenthesis does not count
    // toward depth_.
    SkipBlanks();
    const bool parenthesised = Next('(');
    if (parenthesised) ++at_;
    std::string name;
    if (!Name(&name, "after \"defined\"")) return false;
    if (parenthesised) {
      SkipBlanks();
      if (!Next(')')) {
        return Error(Join({"a \")\" is missing after \"defined(", Excerpt(name), "\""}));
      }
      ++at_;
    }
    *value = defines_.FindActive(name) != nullptr;
    return true;
  }

  std::string_view text_;
  const DefineList& defines_;
  size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

bool ReadInteger(std::string_view text, int64_t* value) {
  size_t at = SkipWhiteSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const size_t digits = at;
  uint64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Passing the sign lets the magnitude reach 2^63 after "-" only. *value is untouched on any
    // failure.
    if (!AddDigit(&magnitude, text[at] - '0', negative)) return false;
  }
  // Refuses a text without digits and anything but white space after them. "- 1" fails because the
  // blank ends the digits before they begin.
  if (at == digits || SkipWhiteSpace(text, at) != text.size()) return false;
  *value = Wrap(negative ? 0 - magnitude : magnitude);
  return true;
}

bool EvaluateExpression(std::string_view text, const DefineList& defines, int64_t* value,
                        std::string* error) {
  Evaluator evaluator(text, defines);
  return evaluator.Run(value, error);
}

}  // namespace marloven
