// A window run recorded and played back headless: the same trace, line for line; and
// recordings that were cut short or edited by hand refused with their file and line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/engine.h"
#include "core/random.h"
#include "core/widget_components.h"
#include "host/platform/app.h"
#include "host/replay/script.h"
#include "support/program_test.h"

namespace vorla::testing {
namespace {

// Writes what the game sees of its input each frame, and a draw of the seeded generator,
// into the trace, so that any input landing in another frame or with other values shows.
class InputProbe final : public Component {
public:
    void Tick() override {
        Engine& e = Engine::Get();
        Input& in = e.GetInput();
        char line[160];
        std::snprintf(line, sizeof line, "stick %.6f %.6f space %d escape %d draw %d dt %.6f",
                      in.Horizontal("Movement"), in.Vertical("Movement"),
                      in.KeyDown(Key::Space) ? 1 : 0, in.KeyDown(Key::Escape) ? 1 : 0,
                      e.Rng().Range(0, 1000), e.DeltaTime());
        e.Log(line);
    }
    void OnAppPause(bool paused) override { Engine::Get().Log(paused ? "paused" : "back"); }
};

// Tells of each click of the scene's button.
class ClickProbe final : public Component {
public:
    Ref<Button> Play;
    static void Describe(Fields<ClickProbe>& f) { f.Add("Play", &ClickProbe::Play); }
    void OnCreate() override {
        if (Button* b = Play.get()) b->AddListener([] { Engine::Get().Log("clicked Play"); });
    }
};

void RegisterProbe(ComponentRegistry& r) {
    r.Register<InputProbe>("InputProbe");
    r.Register<ClickProbe>("ClickProbe");
    RegisterWidgetComponents(r);
}

InputEvent Pointer(InputEvent::Kind kind, int id, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

// A person at the window: a drag with a second finger that must not steer, the keyboard,
// a key, keys and pad buttons through the bindings, a turn of the wheel, a trip to the
// background, and the window closed before the frames run out.
void Devices(int64_t frame, InputEvents& in) {
    using Kind = InputEvent::Kind;
    InputEvent e;
    switch (frame) {
        case 3:
            in.Push(Pointer(Kind::PointerDown, 1, 200, 300));
            break;
        case 4:
            in.Push(Pointer(Kind::PointerMove, 1, 245, 270));
            in.Push(Pointer(Kind::PointerDown, 2, 10, 10));
            in.Push(Pointer(Kind::PointerMove, 2, 400, 10));
            break;
        case 7:
            in.Push(Pointer(Kind::PointerUp, 1, 245, 270));
            e = InputEvent::Stick({}, -1, 0);
            e.device = InputEvent::Device::Keyboard;
            in.Push(e);
            break;
        case 9:
            e.kind = Kind::Key;
            e.key = Key::Escape;
            in.Push(e);
            e = InputEvent::Stick({}, 0, 0);
            e.device = InputEvent::Device::Keyboard;
            in.Push(e);
            break;
        case 6:
            e.kind = Kind::Wheel;
            e.x = 120.5f;
            e.y = 700;
            e.notches = -1.25f;
            in.Push(e);
            break;
        case 5:
            in.Push(InputEvent::ButtonOf(InputEvent::Device::Gamepad, "a", true));
            in.Push(InputEvent::ButtonOf(InputEvent::Device::Gamepad, "a", false));
            break;
        case 10:
            in.Push(InputEvent::ButtonOf(InputEvent::Device::Keyboard, "K", true));
            break;
        case 11:
        case 13:
            e.kind = Kind::Pause;
            e.paused = frame == 11;
            in.Push(e);
            break;
        case 14:
            in.Push(InputEvent::ButtonOf(InputEvent::Device::Keyboard, "K", true));
            break;
        case 15:
            in.Push(InputEvent::ButtonOf(InputEvent::Device::Keyboard, "K", false));
            break;
        case 16:
            e.kind = Kind::Quit;
            in.Push(e);
            break;
        default:
            break;
    }
}

class RecordReplayTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(dir_ / "assets/scenes");
        Write("assets/settings.json", R"({"startScene": "Probe"})");
        // A button in the upper half of the screen, which a tap presses and a drag beside
        // steers; the middle stays clear, so the keys steer too.
        Write("assets/scenes/Probe.json", R"({"objects": [
  {"name": "P", "components": [{"type": "InputProbe"}]},
  {"name": "Canvas", "children": [
    {"name": "Play", "components": [
      {"type": "WidgetRect", "fields": {"anchorMin": [0.5, 0.25], "anchorMax": [0.5, 0.25], "size": [200, 100]}},
      {"type": "Image", "fields": {"sprite": "button"}},
      {"type": "Button", "fields": {}}]}]},
  {"name": "Clicks", "components": [{"type": "ClickProbe", "fields": {"Play": "Canvas/Play"}}]}]})");
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    RunConfig Base(const std::string& trace) const {
        RunConfig c;
        c.assetsDir = dir_ / "assets";
        c.dataDir = dir_ / "data";
        c.traceFile = (dir_ / trace).string();
        return c;
    }
};

TEST_F(RecordReplayTest, AWindowRunReplaysToTheSameTrace) {
    RunConfig window = Base("window.jsonl");
    window.seed = 77;
    window.recordFile = (dir_ / "run.jsonl").string();
    window.devices = Devices;
    // Uneven frames, as a busy desktop gives them.
    for (int i = 0; i < 40; ++i)
        window.frameTimes.push_back(0.011 + 0.0037 * (i % 7) + (i == 5 ? 0.08 : 0.0));
    // The player walks up on K; the replay must know that without the file.
    std::filesystem::create_directories(dir_ / "data");
    Write("data/controls.json", R"({"keyboard": {"up": ["K"]}})");
    ASSERT_EQ(RunGame(window, RegisterProbe), 0);
    std::filesystem::remove(dir_ / "data/controls.json");

    RunConfig replay = Base("replay.jsonl");
    replay.headless = true;
    replay.replayFile = window.recordFile;
    // Recorded again, a replay gives back the recording it played.
    replay.recordFile = (dir_ / "again.jsonl").string();
    ASSERT_EQ(RunGame(replay, RegisterProbe), 0);
    EXPECT_EQ(Slurp(dir_ / "again.jsonl"), Slurp(window.recordFile));
    EXPECT_NE(Slurp(window.recordFile).find(R"("kind":"wheel","notches":-1.25,"x":120.5,"y":700)"),
              std::string::npos);

    std::string recorded = Slurp(dir_ / "window.jsonl");
    const std::string replayed = Slurp(dir_ / "replay.jsonl");
    const auto field = recorded.find("\"headless\":false");
    ASSERT_NE(field, std::string::npos);
    recorded.replace(field, 16, "\"headless\":true");
    EXPECT_EQ(recorded, replayed);
    // The run stopped at the window's close, and the drag steered half right and a third up.
    EXPECT_NE(replayed.find("\"kind\":\"quit\""), std::string::npos);
    EXPECT_NE(replayed.find("stick 0.500000 0.333333"), std::string::npos);
    EXPECT_NE(replayed.find("stick -1.000000 0.000000"), std::string::npos);
    EXPECT_NE(replayed.find("stick 0.000000 1.000000"), std::string::npos);  // K, then
    EXPECT_NE(replayed.find("space 1 escape 0"), std::string::npos);  // the pad's a
    EXPECT_EQ(Lines(replayed), Lines(recorded));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/controls.json"));
}

TEST_F(RecordReplayTest, AHeadlessScriptRunReplaysToTheSameTrace) {
    Write("script.jsonl", R"({"t": 0.1, "kind": "stick", "x": 0.25, "y": -1}
{"t": 0.1, "kind": "tap", "target": "Canvas/Play"}
{"t": 0.1, "kind": "tap", "target": "Canvas/Gone"}
{"t": 0.2, "kind": "key", "key": "Space"}
{"t": 0.3, "kind": "pointer_down", "id": 4, "x": 10, "y": 10}
{"t": 0.3, "kind": "pointer_move", "id": 4, "x": 10, "y": 100}
{"t": 0.35, "kind": "pointer_up", "id": 4, "x": 10, "y": 100}
{"t": 0.35, "kind": "key_down", "code": "Left"}
{"t": 0.4, "kind": "key_down", "code": "dpup", "device": "gamepad"}
{"t": 0.45, "kind": "key_up", "code": "dpup", "device": "gamepad"}
)");
    RunConfig run = Base("run.jsonl");
    run.headless = true;
    run.seed = 5;
    run.frames = 30;
    run.scriptFile = (dir_ / "script.jsonl").string();
    run.recordFile = (dir_ / "rec.jsonl").string();
    ASSERT_EQ(RunGame(run, RegisterProbe), 0);
    RunConfig replay = Base("replay.jsonl");
    replay.headless = true;
    replay.replayFile = run.recordFile;
    ASSERT_EQ(RunGame(replay, RegisterProbe), 0);
    const std::string recorded = Slurp(dir_ / "run.jsonl");
    EXPECT_EQ(recorded, Slurp(dir_ / "replay.jsonl"));
    // The tap pressed the button, and the other tap's error still names the line of the
    // script it came from.
    EXPECT_NE(recorded.find("clicked Play"), std::string::npos);
    EXPECT_NE(recorded.find("script line 3: nothing to tap at"), std::string::npos);
    // Keys by name go through the bindings; the pad's d-pad beats the keyboard meanwhile.
    EXPECT_NE(recorded.find("stick -1.000000 0.000000"), std::string::npos);
    EXPECT_NE(recorded.find("stick 0.000000 1.000000"), std::string::npos);
}

InputEvent NavKey(const char* key) {
    InputEvent e;
    e.kind = InputEvent::Kind::Nav;
    e.name = key;
    return e;
}

// A player at a window twice the usual size: a tap on the button, a drag beside it, then the
// keys walking to the button and pressing it.
void TapDevices(int64_t frame, InputEvents& in) {
    using Kind = InputEvent::Kind;
    InputEvent e;
    switch (frame) {
        case 2:
            e.kind = Kind::Resize;
            e.x = 1080;
            e.y = 1920;
            in.Push(e);
            break;
        case 3:
            in.Push(Pointer(Kind::PointerDown, 0, 540, 480));
            break;
        case 4:
            // The finger slides, still on the button: it presses, it does not steer.
            in.Push(Pointer(Kind::PointerMove, 0, 600, 510));
            break;
        case 5:
            in.Push(Pointer(Kind::PointerUp, 0, 600, 510));
            break;
        case 6:
            in.Push(Pointer(Kind::PointerDown, 1, 100, 1700));
            break;
        case 7:
            in.Push(Pointer(Kind::PointerMove, 1, 190, 1700));
            break;
        case 8:
            in.Push(Pointer(Kind::PointerUp, 1, 190, 1700));
            break;
        case 9:
            in.Push(NavKey("Right"));
            break;
        case 10:
            e.kind = Kind::Key;
            e.key = Key::Space;
            in.Push(e);
            break;
        case 12:
            e.kind = Kind::Quit;
            in.Push(e);
            break;
        default:
            break;
    }
}

TEST_F(RecordReplayTest, TapsAndKeysOnTheScreensReplayToTheSameTrace) {
    RunConfig window = Base("window.jsonl");
    window.seed = 3;
    window.recordFile = (dir_ / "run.jsonl").string();
    window.devices = TapDevices;
    for (int i = 0; i < 20; ++i)
        window.frameTimes.push_back(0.012 + 0.003 * (i % 5));
    ASSERT_EQ(RunGame(window, RegisterProbe), 0);

    RunConfig replay = Base("replay.jsonl");
    replay.headless = true;
    replay.replayFile = window.recordFile;
    ASSERT_EQ(RunGame(replay, RegisterProbe), 0);
    std::string recorded = Slurp(dir_ / "window.jsonl");
    const std::string replayed = Slurp(dir_ / "replay.jsonl");
    const auto field = recorded.find("\"headless\":false");
    ASSERT_NE(field, std::string::npos);
    recorded.replace(field, 16, "\"headless\":true");
    EXPECT_EQ(recorded, replayed);

    // Frames 3 to 5 press the button: the stick stays at rest; the drag at frame 7 steers
    // full right; the Space of frame 10 pressed the focused button, not the game's key.
    std::vector<std::string> sticks;
    std::istringstream lines(replayed);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("stick ");
        if (at != std::string::npos) sticks.push_back(line.substr(at, 24));
    }
    ASSERT_GE(sticks.size(), 8u);
    for (size_t frame = 3; frame <= 5; ++frame)
        EXPECT_EQ(sticks[frame - 1], "stick 0.000000 0.000000 ") << frame;
    EXPECT_EQ(sticks[6].substr(0, 15), "stick 1.000000 ");
    EXPECT_EQ(replayed.find("space 1"), std::string::npos);
    size_t clicks = 0;
    for (size_t at = replayed.find("clicked Play"); at != std::string::npos;
         at = replayed.find("clicked Play", at + 1))
        ++clicks;
    EXPECT_EQ(clicks, 2u);
    EXPECT_NE(replayed.find(R"("kind":"tap","handled":true,"target":"Canvas/Play")"),
              std::string::npos);
    // The recording holds the window's size, the keys and the taps as they came.
    const std::string rec = Slurp(window.recordFile);
    EXPECT_NE(rec.find(R"("kind":"resize","height":1920,"width":1080)"), std::string::npos) << rec;
    EXPECT_NE(rec.find(R"("kind":"nav","key":"Right")"), std::string::npos);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

TEST(Recording, BrokenRecordingsAreRefusedWithFileAndLine) {
    const std::string run =
        R"({"t":0,"kind":"run","seed":1,"date":"2026-01-01","dt":0.016,"headless":false})";
    const std::string f1 = R"({"t":0,"frame":1,"kind":"frame","dt":0.016})";
    const std::string f2 = R"({"t":0.016,"frame":2,"kind":"frame","dt":0.02})";
    const std::string key = R"({"t":0.016,"frame":2,"kind":"key","key":"Space"})";
    const std::string end = R"({"t":0.036,"frame":2,"kind":"end"})";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {"whole", Lines({run, f1, f2, key, end}), ""},
        {"cut at a line", Lines({run, f1, f2, key}),
         "rec:4: the recording stops here without its \"end\" line (cut short?)"},
        {"cut inside a line", Lines({run, f1, f2}) + key.substr(0, 20), "rec:4: invalid JSON"},
        {"a frame time missing", Lines({run, f2, key, end}), "rec:2: expected the time of frame 1"},
        {"an input before its frame's time", Lines({run, f1, key, f2, end}),
         "rec:3: an input of a frame whose time has not been given"},
        {"frames going back",
         Lines({run, f1, f2, key, R"({"t":0.1,"frame":1,"kind":"quit"})", end}),
         "rec:5: \"frame\" goes back (inputs must be in frame order)"},
        {"no run line", Lines({f1, end}), "rec:1: a recording starts with its \"run\" line"},
        {"an input without its frame", Lines({run, f1, R"({"t":0,"kind":"quit"})", end}),
         "rec:3: a recorded input needs its \"frame\""},
        {"lines after the end",
         Lines({run, f1, f2, end, R"({"t":0.036,"frame":2,"kind":"key","key":"Space"})"}),
         "rec:5: nothing may follow the \"end\" line"},
        {"the controls of the run",
         Lines({run, R"({"t":0,"kind":"controls","values":{"alerts":false}})", f1, f2, key, end}),
         ""},
        {"controls that bind a key twice",
         Lines({run, R"({"t":0,"kind":"controls","values":{"keyboard":{"up":["S"]}}})", f1, end}),
         "rec:2: \"values\": \"S\" is bound twice in \"keyboard\""},
        {"a pad button the pad has not",
         Lines({run, f1, f2, R"({"t":0.016,"frame":2,"kind":"key_down","code":"W","device":"gamepad"})", end}),
         "rec:4: unknown pad button \"W\" (a, b, x, y, back, start, dpup, ...)"},
        {"fewer frame times than frames", Lines({run, f1, R"({"t":0.036,"frame":2,"kind":"end"})"}),
         "rec:3: the end comes before the time of every frame"},
    };
    for (const Case& c : cases) {
        Recording rec;
        auto error = ParseRecording("rec", c.text, rec);
        EXPECT_EQ(error.value_or(""), c.error) << c.what;
    }
}

}  // namespace
}  // namespace vorla::testing
