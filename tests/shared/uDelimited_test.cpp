// Delimited lists: parsing and joining as the options and scripts store them.
#include "uDelimited.h"

#include <gtest/gtest.h>

using tnx::JoinDelimited;
using tnx::ParseDelimited;
using tnx::TStringList;

// Checks splitting a text into fields and joining fields into a text, each through a table of
// parameterised cases. The join test also parses the expected text again, so whatever
// JoinDelimited quotes must be read back by ParseDelimited as the same list. A change to the
// quoting rules therefore has to be made on both sides.
struct ParseCase {
  const char* text;
  char sep;
  TStringList fields;
};

class ParseDelimitedTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDelimitedTest, Splits) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(ParseDelimited(c.text, c.sep), c.fields) << "text: [" << c.text << "]";
}

// Empty text gives no fields, while a pair of quotes gives one empty field. Blanks separate fields
// even without the separator, so a value with a blank survives only inside quotes. Only the given
// separator splits: with a comma, "a,b|c" keeps the bar in its second field.
INSTANTIATE_TEST_SUITE_P(Cases, ParseDelimitedTest, ::testing::Values(
  ParseCase{"", '|', {}},
  ParseCase{"   \t", '|', {}},
  ParseCase{"*.tmp|*.bak", '|', {"*.tmp", "*.bak"}},
  ParseCase{"  \r\n*.tmp|*.bak", '|', {"*.tmp", "*.bak"}},          // leading blanks and controls
  ParseCase{"a||b", '|', {"a", "", "b"}},                            // empty field kept
  ParseCase{"|a", '|', {"", "a"}},
  ParseCase{"a|", '|', {"a", ""}},                                   // trailing separator adds one
  ParseCase{"a b", '|', {"a", "b"}},                                 // a blank ends a field
  ParseCase{"a  |  b", '|', {"a", "b"}},                             // runs of blanks skipped
  ParseCase{"\"c:\\program files\\\"|d:\\", '|', {"c:\\program files\\", "d:\\"}},
  ParseCase{"\"say \"\"hi\"\"\"", '|', {"say \"hi\""}},              // doubled quote
  ParseCase{"\"unclosed rest", '|', {"unclosed rest"}},
  ParseCase{"\"\"", '|', {""}},
  ParseCase{"*recycled\\,*recycler\\,\"*system volume information\\\"", ',',
            {"*recycled\\", "*recycler\\", "*system volume information\\"}},
  ParseCase{"a,b|c", ',', {"a", "b|c"}},
  ParseCase{"\xe9t\xe9|x", '|', {"\xe9t\xe9", "x"}}                  // bytes above 127 are text
));

struct JoinCase {
  TStringList fields;
  char sep;
  const char* text;
};

class JoinDelimitedTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinDelimitedTest, JoinsAndReadsBack) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(JoinDelimited(c.fields, c.sep), c.text);
  // Reads the expected text, not the joined result, so a parsing error shows even when joining
  // fails too.
  EXPECT_EQ(ParseDelimited(c.text, c.sep), c.fields);
}

// A lone empty field needs quotes, because empty text would read back as no fields; between two
// separators it needs none. Quoting depends on the separator in use: a|b is quoted when joined
// with a bar and left bare with a comma.
INSTANTIATE_TEST_SUITE_P(Cases, JoinDelimitedTest, ::testing::Values(
  JoinCase{{}, '|', ""},
  JoinCase{{""}, '|', "\"\""},                                        // one empty field
  JoinCase{{"*.tmp", "*.bak"}, '|', "*.tmp|*.bak"},
  JoinCase{{"a", "", "b"}, '|', "a||b"},
  JoinCase{{"c:\\program files\\"}, '|', "\"c:\\program files\\\""},  // blank
  JoinCase{{"x\ty"}, '|', "\"x\ty\""},                                // control character
  JoinCase{{"say \"hi\""}, '|', "\"say \"\"hi\"\"\""},                // quote
  JoinCase{{"a|b", "c"}, '|', "\"a|b\"|c"},                           // separator
  JoinCase{{"a|b", "c"}, ',', "a|b,c"}
));
