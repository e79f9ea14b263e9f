// The trace written to a file and the trace kept in memory for tools that read it back.
#include "host/replay/jsonl_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace vorla {
namespace {

std::string ReadAll(std::FILE* f) {
    // The position is at the end after writing, and C requires a repositioning or flush between
    // writing and reading the same stream.
    std::rewind(f);
    std::string text;
    // c is an int so that EOF stays distinct from a 0xFF byte.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(JsonlTrace, KeepsOnlyTheAskedKindsButWritesEveryLine) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // "pref" is a near miss on purpose: kinds match whole, so the "prefs" line below reaches the
    // file but is not kept.
    JsonlTrace trace(out, /*keepLines=*/true, {"analytics", "pref"});
    trace.Emit("ads", {{"event", "load"}});
    trace.Emit("analytics", {{"name", "level_start_1"}});
    trace.Emit("prefs", {{"key", "Coin"}});

    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_NE(trace.Lines()[0].find("level_start_1"), std::string::npos);
    const std::string written = ReadAll(out);
    // The quotes are part of the search, so each kind must stand as a complete JSON string.
    for (const char* kind : {"\"ads\"", "\"analytics\"", "\"prefs\""})
        EXPECT_NE(written.find(kind), std::string::npos) << kind;
    std::fclose(out);
}

TEST(JsonlTrace, FieldsComeInKeyOrderWithEachKindOfValueWrittenAsJson) {
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    // Given out of key order, with the largest uint64_t, which would lose digits if it passed
    // through a double.
    TraceFields fields = {{"zeta", 1.5},
                          {"at", TraceValue::Position{1.25f, -0.0004f, 16.5414f}},
                          {"name", "say \"hi\"\n"},
                          {"count", -3},
                          {"seed", uint64_t{18446744073709551615u}},
                          {"params", TraceValue::JsonText{R"({"a":1})"}},
                          {"ok", false}};
    fields.Set("count", 4);  // a key set again keeps one place
    trace.Emit("probe", fields);
    ASSERT_EQ(trace.Lines().size(), 1u);
    // t, frame and kind lead, then the fields sorted by key, with count holding 4 rather than -3.
    // Positions round to three decimals: 16.5414 gives 16.541, and -0.0004 gives -0.0, keeping its
    // sign.
    EXPECT_EQ(trace.Lines()[0],
              R"({"t":0.0,"frame":0,"kind":"probe","at":[1.25,-0.0,16.541],"count":4,)"
              R"("name":"say \"hi\"\n","ok":false,"params":{"a":1},)"
              R"("seed":18446744073709551615,"zeta":1.5})");
}

TEST(JsonlTrace, PositionsAreTheDoublesNearestTheirMillimetres) {
    // Written without a JSON library, so checked against it over a spread of magnitudes.
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    const std::string head = R"({"t":0.0,"frame":0,"kind":"p","at":[)";
    for (int i = -20000; i <= 20000; ++i) {
        // The factor runs from 1 to 37, as squaring removes the sign of a negative remainder.
        // Values reach about 10137 in size, while v / 1000 covers those that round to zero.
        const float v = static_cast<float>(i) * 0.0137f * static_cast<float>(1 + (i % 7) * (i % 7));
        trace.Emit("p", {{"at", TraceValue::Position{v, -v, v / 1000}}});
        std::string expected = head;
        for (float c : {v, -v, v / 1000}) {
            // Widened to double before scaling, so the product is not rounded as a float. For i =
            // 1, v is 0.0274, which is 27.4 millimetres, rounds to 27 and is written 0.027.
            expected += nlohmann::json(std::round(static_cast<double>(c) * 1000.0) / 1000.0).dump();
            expected += ',';
        }
        // The last comma becomes the closing bracket.
        expected.back() = ']';
        // An assertion, so the first mismatch ends the test instead of reporting up to 40001 of
        // them.
        ASSERT_EQ(trace.Lines().back(), expected + "}") << v;
    }
}

TEST(JsonlTrace, ForgottenLinesGoAndTheNextOnesComeOutWhole) {
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    // Longer than any line emitted after the forgetting, so leftover text would show at the end of
    // a new one.
    trace.Emit("catch", {{"hider", "a long hider name that fills the line"}, {"n", 123456789}});
    trace.Emit("kill", {});
    trace.ForgetLines();
    EXPECT_TRUE(trace.Lines().empty());
    // The new lines reuse the old ones' memory, and nothing of the old text is left in them.
    trace.Emit("p", {{"n", 1}});
    // Three lines follow where two were dropped, so both reused and additional places are covered.
    // An empty field list must leave no trailing comma.
    trace.Emit("q", {});
    trace.Emit("r", {});
    ASSERT_EQ(trace.Lines().size(), 3u);
    EXPECT_EQ(trace.Lines()[0], R"({"t":0.0,"frame":0,"kind":"p","n":1})");
    EXPECT_EQ(trace.Lines()[1], R"({"t":0.0,"frame":0,"kind":"q"})");
    EXPECT_EQ(trace.Lines()[2], R"({"t":0.0,"frame":0,"kind":"r"})");
}

TEST(JsonlTrace, NoticedKindsAreCountedWhenAskedForButNeitherKeptNorBuilt) {
    JsonlTrace trace(nullptr, /*keepLines=*/true, {"match"});
    trace.NoticeKinds({"pref", "analytics"});
    // Asking has a side effect: each question about a noticed kind adds to the count, though the
    // answer is no. "ads" is not noticed and "match" is kept, so neither counts and the total is
    // 2.
    EXPECT_FALSE(trace.Wants("pref"));
    EXPECT_FALSE(trace.Wants("analytics"));
    EXPECT_FALSE(trace.Wants("ads"));
    EXPECT_TRUE(trace.Wants("match"));
    EXPECT_EQ(trace.Noticed(), 2u);
}

TEST(JsonlTrace, KeepsEveryKindWhenNoneIsNamed) {
    // Leaving out the list of kinds means no filter, not that nothing is kept.
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    trace.Emit("ads", {});
    trace.Emit("analytics", {});
    EXPECT_EQ(trace.Lines().size(), 2u);
}

}  // namespace
}  // namespace vorla
