// SPDX-License-Identifier: MIT
// The #if expression: values, C's precedence and short-circuit, and what
// it refuses.
#include "source/expression.h"

#include <gtest/gtest.h>

#include <string>

#include "defines/define_list.h"

namespace marloven {
namespace {

// Checks the evaluator and the integer reader through tables of texts with their expected values
// or exact messages. The fixture supplies definitions that cover the different outcomes of a name:
// a usable integer, a value that is no integer, and a definition that has been retired. Each
// expression test hands them to EvaluateExpression, while the ReadInteger test needs no
// definitions and stands apart from the fixture.
class ExpressionTest : public testing::Test {
 protected:
  ExpressionTest() {
    EXPECT_FALSE(defines_.AddDefine("ONE", "1"));
    // The blanks around 3 must not keep it from being read as an integer.
    EXPECT_FALSE(defines_.AddDefine("LEVEL", "  3 "));
    EXPECT_FALSE(defines_.AddDefine("NEG", "-7"));
    // Its value is no integer, so it shows whether an operand was evaluated: WORD alone must fail,
    // and 0 && WORD must not.
    EXPECT_FALSE(defines_.AddDefine("WORD", "abc"));
    EXPECT_FALSE(defines_.AddDefine("two words", "2"));
    EXPECT_FALSE(defines_.AddDefine("A.B", "5"));
    EXPECT_FALSE(defines_.AddDefine("GONE", "9"));
    // Added first and then retired, so that GONE has to behave like a name never defined: 0 as a
    // value and 0 for "defined".
    defines_.RetireDefine("GONE");
  }

  DefineList defines_;
};

// Many rows would give another value under a wrong grouping: 10 - 3 - 2 would be 9 from the right,
// 7%3*2 would be 1, 1 || 0 && 0 would be 0 with equal levels, and !5 + 1 would be 0 if "!" took in
// the sum.
TEST_F(ExpressionTest, ValuesFollowCPrecedenceAndAssociativity) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"0", 0},
      {"  42  ", 42},
      {"007", 7},  // decimal, not octal
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"10 - 3 - 2", 5},
      {"100 / 10 / 5", 2},
      {"-7 / 2", -3},
      {"-7 % 3", -1},
      {"7%3*2", 2},
      {"1 + 2 < 4", 1},
      {"3 > 2 == 1", 1},
      {"1 == 1 != 0", 1},
      {"2 <= 2 && 3 >= 4", 0},
      {"0 || 0 && 1", 0},
      {"1 || 0 && 0", 1},
      {"!0", 1},
      {"!!5", 1},
      {"!5 + 1", 1},
      {"-(2 + 3)", -5},
      {"- -4", 4},
      {"+-+4", -4},
      {"1-1", 0},
      {"ONE + LEVEL", 4},
      {"NEG * 2", -14},
      {"UNKNOWN", 0},
      {"UNKNOWN + 1", 1},
      {"GONE", 0},
      {"A.B", 5},
      {"\"two words\" * 3", 6},
      {"defined ONE", 1},
      {"defined(ONE)", 1},
      {"defined ( LEVEL ) + defined UNKNOWN", 1},
      {"defined GONE", 0},
      {"defined \"two words\"", 1},
      {"defined('two words')", 1},
      {"DEFINED WORD", 1},
      {"!defined UNKNOWN && LEVEL > 2", 1},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775807 + 1", INT64_MIN},  // wraps around
      {"-9223372036854775807 - 1", INT64_MIN},
      {"(-9223372036854775807 - 1) / -1", INT64_MIN},
      {"(-9223372036854775807 - 1) % -1", 0},
      // Short-circuit: what is not evaluated raises nothing.
      {"0 && 1 / 0", 0},
      {"1 || 1 / 0", 1},
      {"0 && WORD", 0},
      {"ONE || WORD", 1},
      {"0 && (1 / 0 || WORD)", 0},
      {"1 && 0 || 1", 1},
  };
  for (const auto& c : cases) {
    // No row expects this number, so a success that leaves the value unset is caught.
    int64_t value = -12345;
    std::string error;
    EXPECT_TRUE(EvaluateExpression(c.text, defines_, &value, &error)) << c.text << ": " << error;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// The messages are compared in full, so rewording one in the evaluator means changing its row
// here. Where a message quotes the input, the quote shows at which place reading stopped.
TEST_F(ExpressionTest, RefusesWhatCannotBeRead) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "the expression is missing"},
      {"   ", "the expression is missing"},
      {"1 +", "an operand is missing at the end"},
      {"(1 + 2", "a \")\" is missing"},
      {"1 + 2)", "\")\" cannot be read after the expression"},
      {"1 2", "\"2\" cannot be read after the expression"},
      {"1 = 1", "\"= 1\" cannot be read after the expression"},
      {"1 & 1", "\"& 1\" cannot be read after the expression"},
      {"* 2", "\"* 2\" cannot be read"},
      {"12abc", "\"12abc\" is not a decimal number"},
      {"0x10", "\"0x10\" is not a decimal number"},
      {"9223372036854775808", "the number 9223372036854775808 is beyond 64 bits"},
      {"defined", "a name is missing after \"defined\""},
      {"defined()", "a name is missing after \"defined\""},
      {"defined(ONE", "a \")\" is missing after \"defined(ONE\""},
      {"defined \"open", "the quoted name after \"defined\" cannot be read"},
      {"1 / 0", "division by zero"},
      {"5 % (ONE - 1)", "division by zero"},
      {"1 && 1 / 0", "division by zero"},
      {"WORD", "\"WORD\" stands for \"abc\", which is not an integer"},
      {"0 || WORD", "\"WORD\" stands for \"abc\", which is not an integer"},
      // A reading error counts even where nothing is evaluated.
      {"0 && (1 +", "an operand is missing at the end"},
  };
  for (const auto& c : cases) {
    // Left without a value because a refused expression promises none; only the message is
    // checked.
    int64_t value;
    std::string error;
    EXPECT_FALSE(EvaluateExpression(c.text, defines_, &value, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(ExpressionTest, ParenthesesNestUpToTheLimit) {
  const int depth = kMaxExpressionDepth;
  int64_t value;
  std::string error;
  std::string text = std::string(depth, '(') + "ONE" + std::string(depth, ')');
  EXPECT_TRUE(EvaluateExpression(text, defines_, &value, &error)) << error;
  EXPECT_EQ(value, 1);
  // One more pair makes 1001 open parentheses, the first count that is refused.
  text = "(" + text + ")";
  EXPECT_FALSE(EvaluateExpression(text, defines_, &value, &error));
  // The limit is spelled out in this text, so it must change along with kMaxExpressionDepth.
  EXPECT_EQ(error, "parentheses are nested more than 1000 deep");
  // A long run of unary operators is no nesting.
  text = std::string(1000000, '!') + "0";
  EXPECT_TRUE(EvaluateExpression(text, defines_, &value, &error)) << error;
  // Each pair of "!" turns 0 into 1 and back, and the run has an even length.
  EXPECT_EQ(value, 0);
}

// The rows at the edge show that 9223372036854775808 is accepted only with a minus sign. Others
// fix that a sign must touch its digits and that a fraction or an exponent is refused whole, not
// read up to the odd byte.
TEST(ReadIntegerTest, ReadsDecimalsWithBlanksAndSign) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},         {" 12 ", true, 12},     {"\t-3", true, -3},
      {"+4", true, 4},        {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX},       {"9223372036854775808", false, 0},
      {"", false, 0},         {"-", false, 0},        {"1 2", false, 0},
      {"1.0", false, 0},      {"- 1", false, 0},      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(ReadInteger(c.text, &value), c.ok) << c.text;
    // A refused text has no result to compare; the 0 in those rows is only a filler.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace marloven
