// SPDX-License-Identifier: MIT
// The -D arguments: the names #define would take, their values, and what
// is refused.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace marloven {
namespace {

TEST(DefinitionArgumentTest, ReadsNamesAsDefineDoesAndValuesAsTheRestOfTheLine) {
  const struct {
    const char* argument;
    const char* name;
    const char* value;
  } cases[] = {
      {"-DX", "X", "1"},
      {"-DX=", "X", ""},  // as #define X alone: removes it
      {"-DX=0", "X", "0"},
      {"-DX=a b", "X", "a b"},
      {"-DX=  spaced  ", "X", "spaced"},
      {"-DX=a=b", "X", "a=b"},
      {"-DX=a;;b", "X", "a;;b"},
      {"-DX =1", "X", "1"},  // white space after the name goes, as on a line
      {"-DA.B$#@!?", "A.B$#@!?", "1"},
      {"-D\"two words\"=2", "two words", "2"},
      {"-D\"two words\"", "two words", "1"},
      {"-D'a=b'=c", "a=b", "c"},
      {"-D\"say \\\"x\\\"\"=1", "say \"x\"", "1"},
      {"-Dx\"y=1", "x\"y", "1"},
  };
  for (const auto& c : cases) {
    CommandLineDefinition definition;
    ASSERT_TRUE(ParseDefinitionArgument(c.argument, &definition)) << c.argument;
    EXPECT_EQ(definition.name, c.name) << c.argument;
    EXPECT_EQ(definition.value, c.value) << c.argument;
  }
}

TEST(DefinitionArgumentTest, RefusesWhatDefineWouldRefuse) {
  for (const char* argument : {
           "-D",            // no name
           "-D=1",          // an empty name
           "-D\"\"=1",      // an empty quoted name
           "-D =1",         // white space before the name
           "-Dtwo words",   // a plain name ends at white space
           "-D\"open=1",    // an unterminated quote
           "-D\"a\"b=1",    // something after the closing quote
           "-D\"bad\\q\"",  // an escape #define does not know
           "-DX=a\nb",      // a value no #define line can hold
           "-DX=a\rb",
       }) {
    CommandLineDefinition definition;
    EXPECT_FALSE(ParseDefinitionArgument(argument, &definition)) << argument;
  }
}

}  // namespace
}  // namespace marloven
