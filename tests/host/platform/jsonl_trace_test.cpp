// The trace written to a file and the trace kept in memory for tools that read it back.
#include "host/platform/jsonl_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vorla {
namespace {

// Shows that the list of kinds narrows only the lines held in memory, never those written to the
// stream. Emitted lines go to a temporary file and are read back through the same handle, which
// must be rewound first because writing leaves its position at the end.
std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    // The character stays an int so that EOF remains distinct from a 0xFF byte.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(JsonlTrace, KeepsOnlyTheAskedKindsButWritesEveryLine) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    JsonlTrace trace(out, /*keepLines=*/true, {"analytics", "prefs"});
    trace.Emit("ads", {{"event", "load"}});
    trace.Emit("analytics", {{"name", "level_start_1"}});
    trace.Emit("prefs", {{"key", "Coin"}});

    ASSERT_EQ(trace.Lines().size(), 2u);
    EXPECT_NE(trace.Lines()[0].find("level_start_1"), std::string::npos);
    EXPECT_NE(trace.Lines()[1].find("Coin"), std::string::npos);
    const std::string written = ReadAll(out);
    // "ads" was not kept in memory, yet it must be in the file.
    for (const char* kind : {"\"ads\"", "\"analytics\"", "\"prefs\""})
        EXPECT_NE(written.find(kind), std::string::npos) << kind;
    std::fclose(out);
}

TEST(JsonlTrace, KeepsEveryKindWhenNoneIsNamed) {
    // With no stream, the kept lines are the only output left to check.
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    trace.Emit("ads", {});
    trace.Emit("analytics", {});
    EXPECT_EQ(trace.Lines().size(), 2u);
}

}  // namespace
}  // namespace vorla
