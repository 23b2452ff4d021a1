// JSON for untrusted text: size and depth are bounded, and nothing throws.
#include "engine/json.h"

#include <gtest/gtest.h>

#include "support.h"

using testing_support::LogCapture;

namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Json, ReadsWhatIsJsonAndRefusesTheRestWithOneLine) {
  struct Case {
    std::string text;
    bool parses;
    eng::json::Limits limits{};
  };
  const Case cases[] = {
      {R"([{"posid": 3, "packagename": "a.b", "iconurl": "http://x/i.png"}])", true},
      {"{}", true},
      {"  42 ", true},
      {R"(["\u00e9", "\ud83d\ude00"])", true},
      {nested(64), true},                       // at the default depth limit
      {nested(65), false},                      // one past it
      {"[\"" + std::string(200, '[') + "\"]", true},  // brackets inside strings do not nest
      {R"(["\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])", true},  // nor after an escaped quote
      {nested(4), true, {.maxDepth = 4}},
      {nested(5), false, {.maxDepth = 4}},
      {"[1,2,3]", true, {.maxBytes = 7}},
      {"[1,2,3] ", false, {.maxBytes = 7}},
      {"", false},
      {"[1, 2", false},  // cut short
      {"{\"a\": }", false},
      {"[1] [2]", false},  // two documents
      {"nul", false},
      {"[1e308, -1e308, 123456789012345678901234567890]", true},
      {"[1e400]", false},  // out of a double's range
      {"{\"posid\": -1e999}", false},
      {"[" + std::string(400, '9') + "]", false},  // no exponent, still past a double
      {"[" + std::string(300, '9') + ", true, false, \"1e999\"]", true},  // an "e" that is no exponent
      {std::string("[\"\xff\xfe\"]"), false},  // not UTF-8
      {std::string("[1,\0 2]", 7), false},
      {std::string(300000, '['), false},  // refused before the parser sees it
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::optional<nlohmann::json> document;
    EXPECT_NO_THROW(document = eng::json::parse(c.text, "reply.json", c.limits)) << c.text.substr(0, 80);
    EXPECT_EQ(document.has_value(), c.parses) << c.text.substr(0, 80);
    EXPECT_EQ(log.count("reply.json"), c.parses ? 0 : 1) << c.text.substr(0, 80);
    EXPECT_EQ(log.lines().size(), c.parses ? 0u : 1u) << c.text.substr(0, 80);
  }
}

TEST(Json, TheLogLineTellsWhereTheTextWentWrong) {
  struct Case {
    std::string text;
    std::string place;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n \"b\": ?}", "byte 15"},  // the '?', counted from 0,
      {"[[[[[", "byte 2"},   // the first bracket past a depth of 2
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(eng::json::parse(c.text, "layout.json", {.maxDepth = 2}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(c.place), std::string::npos) << log.lines()[0];
  }
}

}  // namespace
