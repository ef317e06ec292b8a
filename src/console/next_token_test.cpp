/*
 * Checks both forms of NextToken against one table of cases, so that they cannot drift apart
 * unnoticed. Each case gives the token and also the text left behind, since callers go on cutting
 * from that rest. Separate tests repeat the cut until the text is used up and try fields longer
 * than the table could sensibly hold.
 */
#include "console/next_token.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {
namespace {

struct TokenCase {
  const char* text;
  const char* delimiters;
  const char* token;
  const char* rest;
};

// GoogleTest calls this to describe a case, so a failure shows the text and delimiters.
void PrintTo(const TokenCase& cut, std::ostream* out) {
  *out << '"' << cut.text << "\" with \"" << cut.delimiters << '"';
}

class NextTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, CutsOneToken) {
  std::string text = GetParam().text;
  // Starts out filled so that a cut which finds no token must be seen to clear it.
  std::string token = "stale";
  NextToken(text, GetParam().delimiters, token);
  EXPECT_EQ(token, GetParam().token);
  EXPECT_EQ(text, GetParam().rest);
}

TEST_P(NextTokenTest, CutsTheSameTokenFromAView) {
  std::string_view text = GetParam().text;
  EXPECT_EQ(NextToken(text, GetParam().delimiters), GetParam().token);
  EXPECT_EQ(text, GetParam().rest);
}

// In ",,A,,B," the token is at position 2 and the run after it ends at 5, which leaves "B,". The
// last delimiter stays until the next cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextTokenTest,
    testing::Values(TokenCase{"", ",", "", ""}, TokenCase{",,,", ",", "", ""},
                    TokenCase{"A,B,C", ",", "A", "B,C"}, TokenCase{",,A,,B,", ",", "A", "B,"},
                    TokenCase{"B,", ",", "B", ""}, TokenCase{"A,,C", ",", "A", "C"},
                    TokenCase{"A, B", ",", "A", " B"}, TokenCase{" B", ",", " B", ""},
                    TokenCase{"A", ",", "A", ""}, TokenCase{"//U X/D Y", "/", "U X", "D Y"},
                    // Any character of the set separates; a run mixing them counts as one.
                    TokenCase{"A;,;B", ",;", "A", "B"}, TokenCase{"a,b", ",,", "a", "b"},
                    // Bytes are compared exactly: a letter delimiter matches only its own case.
                    TokenCase{"axAxb", "x", "a", "Axb"}, TokenCase{"A B", ",", "A B", ""},
                    TokenCase{"A,B", "", "A,B", ""}));

// `calls` must be enough to use up the text, as the check at the end expects nothing left. Calls
// beyond the last field add empty tokens.
std::vector<std::string> AllTokens(std::string text, std::string_view delimiters, int calls) {
  std::vector<std::string> tokens;
  std::string token;
  for (int call = 0; call < calls; ++call) {
    NextToken(text, delimiters, token);
    tokens.push_back(token);
  }
  EXPECT_EQ(text, "");
  return tokens;
}

TEST(NextToken, RepeatedCallsWalkTheFieldsThenGiveEmptyTokens) {
  EXPECT_EQ(AllTokens("A,B,C", ",", 5), (std::vector<std::string>{"A", "B", "C", "", ""}));
  EXPECT_EQ(AllTokens("A,,C", ",", 3), (std::vector<std::string>{"A", "C", ""}));
  EXPECT_EQ(AllTokens("(D),,NAME, F.ZIP,", ",", 4),
            (std::vector<std::string>{"(D)", "NAME", " F.ZIP", ""}));
}

// The text is 40000 + 5 + 30000 = 70005 characters long, so its end lies past 65535, and the
// second field starts at 40005, past 32767.
TEST(NextToken, HandlesTextsBeyondSixteenBitPositions) {
  const std::string first(40000, 'A');
  const std::string second(30000, 'B');
  std::string text = first + std::string(5, ',') + second;
  std::string token;
  NextToken(text, ",", token);
  EXPECT_EQ(token, first);
  EXPECT_EQ(text, second);
  NextToken(text, ",", token);
  EXPECT_EQ(token, second);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vintrel
