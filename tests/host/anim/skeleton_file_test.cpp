/*
 * Tests the JSON skeleton loader in three ways: the chest from the game's assets is loaded and
 * posed, malformed texts are parsed one at a time, and a scratch folder holding a good and a bad
 * file is loaded. Parsing and loading return an error that tests false on success, and its Line()
 * gives the file, the path to the field and the reason. The chest test reads the asset folder
 * compiled in as VORLA_ASSETS_DIR, while the others supply their own input.
 */
#include "host/anim/skeleton_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vorla {
namespace {

TEST(SkeletonFile, TheShippedChestHasItsClipsAndItsOpeningEvent) {
    SkeletonLibrary library;
    auto e = LoadSkeletons(std::filesystem::path(VORLA_ASSETS_DIR) / "skeletons", library);
    ASSERT_FALSE(e) << e->Line();
    const SkeletonData* chest = library.Find("chest");
    ASSERT_NE(chest, nullptr);
    const SkeletonClip* idle = chest->FindClip("idle");
    const SkeletonClip* open = chest->FindClip("open");
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(open, nullptr);
    // The popup pays a second after the box starts opening: the lid must be up by then.
    EXPECT_LE(open->duration, 1.0f);
    EXPECT_EQ(std::count_if(open->events.begin(), open->events.end(),
                            [](const SkeletonEvent& ev) { return ev.name == "opened"; }),
              1);
    // WorldPose fills these with transforms that are looked up by bone index. The idle clip at
    // time 0 gives the shut lid, and the open clip at its full duration gives the final pose.
    std::vector<BoneTransform> closed, opened;
    chest->WorldPose(idle, 0, closed);
    chest->WorldPose(open, open->duration, opened);
    const size_t lid = static_cast<size_t>(chest->BoneIndex("lid"));
    EXPECT_FLOAT_EQ(closed[lid].rotation, 0);
    EXPECT_LT(opened[lid].rotation, -20) << "the lid stands open at the end";
}

TEST(SkeletonFile, BadSkeletonsNameTheFileAndTheField) {
    // A valid bone for the clip cases, so that what gets refused there is the clip.
    const char* bone = R"({"name": "a", "sprite": "star", "size": [10, 10]})";
    // The clip text is pasted raw between the brackets, so a case can pass two clips with a comma
    // between them, as the repeated name does.
    auto withClip = [&](const std::string& clip) {
        return std::string(R"({"bones": [)") + bone + R"(], "clips": [)" + clip + "]}";
    };
    // Two cases turn on order: a parent has to stand earlier in the list than its child, and keys
    // may not go back in time, so 0.5 followed by 0.2 is refused at key 1. A duration of 1e40 is
    // valid JSON and positive, but beyond a float's limit of about 3.4e38.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"bones": []})", "s.json: bones: expected a non-empty array of bones"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})",
         "s.json: bones[1].name: a second bone named \"a\""},
        {R"({"bones": [{"name": "b", "parent": "a"}, {"name": "a"}]})",
         "s.json: bones[0].parent: no bone named \"a\" before this one"},
        {R"({"bones": [{"name": "a", "sprite": "star"}]})",
         "s.json: bones[0].size: a bone with a sprite needs its size"},
        {R"({"bones": [{"name": "a", "alpha": 2}]})", "s.json: bones[0].alpha: expected 0 to 1"},
        {R"({"bones": [{"name": "a", "colour": "#fff"}]})", "s.json: bones[0].colour: unknown key"},
        {R"({"bones": [{"name": "a", "position": [1]}]})",
         "s.json: bones[0].position: expected [x, y]"},
        {withClip(R"({"name": "c", "duration": 0})"), "s.json: clips[0].duration: must be more than 0"},
        {withClip(R"({"name": "c", "duration": 1}, {"name": "c", "duration": 1})"),
         "s.json: clips[1].name: a second clip named \"c\""},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"b": {"move": [{"time": 0, "value": [0, 0]}]}}})"),
         "s.json: clips[0].bones.b: no bone named \"b\""},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"spin": []}}})"),
         "s.json: clips[0].bones.a.spin: unknown key"},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"rotate": []}}})"),
         "s.json: clips[0].bones.a.rotate: expected a non-empty array of keys"},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"rotate": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 2}]}}})"),
         "s.json: clips[0].bones.a.rotate[1].time: before the key above it"},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"rotate": [{"time": 2, "value": 1}]}}})"),
         "s.json: clips[0].bones.a.rotate[0].time: outside the clip (0 to its duration)"},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"move": [{"time": 0, "value": 3}]}}})"),
         "s.json: clips[0].bones.a.move[0].value: expected [x, y]"},
        {withClip(R"({"name": "c", "duration": 1, "bones": {"a": {"scale": [{"time": 0, "value": 1, "ease": "bouncy"}]}}})"),
         "s.json: clips[0].bones.a.scale[0].ease: expected \"linear\""},
        {withClip(R"({"name": "c", "duration": 1, "events": [{"time": 1.5, "name": "opened"}]})"),
         "s.json: clips[0].events[0].time: outside the clip (0 to its duration)"},
        {withClip(R"({"name": "c", "duration": 1e40})"), "s.json: clips[0].duration: out of range"},
        {"{\"bones\": [\n  {\"name\": }]}", "s.json: 2:12: invalid JSON"},
    };
    for (const auto& [text, error] : cases) {
        SkeletonData out;
        // A marker in the output: if the parser replaced the skeleton before it met the error,
        // this name would be lost.
        out.name = "kept";
        auto e = ParseSkeleton("s", "s.json", text, out);
        ASSERT_TRUE(e) << text;
        EXPECT_EQ(e->Line().rfind(error, 0), 0u) << e->Line();
        EXPECT_EQ(out.name, "kept") << "a refused file changes nothing";
    }
}

TEST(SkeletonFile, AFolderStopsAtItsFirstBadFile) {
    // The process id keeps simultaneous runs apart, and clearing the folder first drops what an
    // earlier process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorla-skeletons-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // LoadSkeletons reads it.
    std::ofstream(dir / "a.json") << R"({"bones": [{"name": "root"}]})";
    std::ofstream(dir / "b.json") << R"({"bones": [{"name": "root", "scale": "big"}]})";
    SkeletonLibrary library;
    auto e = LoadSkeletons(dir, library);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(), (dir / "b.json").string() +
                             ": bones[0].scale: expected a number or [x, y]");
    EXPECT_FALSE(LoadSkeletons(dir / "none", library)) << "no folder, no skeletons";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorla
