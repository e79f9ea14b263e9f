// The real back end, heard through OpenAL Soft's loopback device: it mixes into memory, so
// these run with no sound card.
#include <gtest/gtest.h>

#include "host/audio/audio_fixture.h"
#include "host/audio/host_audio.h"
#include "host/audio/openal_backend.h"

namespace vorla::testing {
namespace {

// Sample positions below are worked out from this rate, multiplying before dividing so integers
// lose nothing: kRate * 4 / 10 is 17640, or 0.4 s.
constexpr int kRate = 44100;

// Members are destroyed in reverse order, so audio goes while the bank and trace it was given
// still exist.
struct Loopback {
    SoundBank bank = FixtureBank();
    KeptTrace trace;
    OpenAlBackend* al = nullptr;
    std::unique_ptr<HostAudio> audio;

    Loopback() {
        std::string error;
        auto backend = OpenAlBackend::OpenLoopback(kRate, &error);
        // ASSERT macros can't be used in a constructor, so the failure is recorded and audio stays
        // null, which the tests check before they use it.
        if (!backend) {
            ADD_FAILURE() << error;
            return;
        }
        // Taken before the move below empties backend. From then on the object is no longer owned
        // here, and al is just a borrowed pointer for rendering.
        al = backend.get();
        audio = std::make_unique<HostAudio>(bank, bank.RenderAll(2), std::move(backend), trace, 0);
    }
    // `seconds` of the mix's left channel.
    std::vector<float> Render(double seconds) {
        // Two floats per frame, left and right, while RenderLoopback counts frames. Playback
        // advances by the amount rendered, not by the clock.
        std::vector<float> stereo(static_cast<size_t>(seconds * kRate) * 2);
        al->RenderLoopback(stereo.data(), static_cast<int>(stereo.size() / 2));
        return Left(stereo);
    }
};

TEST(OpenAl, AClipSoundsAtItsPitchForItsLengthAndThenTheSourceIsFree) {
    Loopback lb;
    ASSERT_TRUE(lb.audio);
    int src = lb.audio->CreateSource("fx");
    EXPECT_EQ(Rms(lb.Render(0.1), 0, kRate / 10), 0.0) << "silence before anything plays";

    lb.audio->PlayOneShot(src, lb.audio->FindClip("A4"));
    EXPECT_TRUE(lb.audio->IsPlaying(src));
    std::vector<float> out = lb.Render(0.7);
    EXPECT_GT(Rms(out, kRate / 20, kRate * 4 / 10), 0.05);
    EXPECT_NEAR(ZeroCrossingHz(out, kRate / 20, kRate * 4 / 10, kRate), 440.0, 3.0);
    // The clip is 0.5 s long: from 0.55 s on there is nothing left of it.
    EXPECT_LT(Rms(out, kRate * 55 / 100, out.size()), 1e-4);
    EXPECT_FALSE(lb.audio->IsPlaying(src));
}

TEST(OpenAl, TwoEffectsOnTwoSourcesMix) {
    Loopback lb;
    ASSERT_TRUE(lb.audio);
    int a = lb.audio->CreateSource("a");
    int b = lb.audio->CreateSource("b");
    lb.audio->PlayOneShot(a, lb.audio->FindClip("A4"));
    lb.audio->PlayOneShot(b, lb.audio->FindClip("E5"));
    std::vector<float> out = lb.Render(0.4);
    // From 0.05 to 0.35 s, which skips the onset. The 550 Hz probe lies between the two tones, and
    // its limit of a tenth of A4's amplitude is 20 dB down.
    const size_t from = kRate / 20, to = kRate * 35 / 100;
    double a4 = ToneAt(out, from, to, 440.0, kRate);
    double e5 = ToneAt(out, from, to, 659.26, kRate);
    EXPECT_GT(a4, 0.02);
    EXPECT_NEAR(e5 / a4, 1.0, 0.2) << "both at their clips' equal level";
    EXPECT_LT(ToneAt(out, from, to, 550.0, kRate), a4 * 0.1) << "and nothing between them";
}

TEST(OpenAl, ALoopHasNoClickAtItsSeam) {
    Loopback lb;
    ASSERT_TRUE(lb.audio);
    int src = lb.audio->CreateSource("music");
    AudioClip loop = lb.audio->FindClip("Loop");
    // Rounded to a whole frame, so that out[length] is the first sample of the second lap.
    const size_t length = static_cast<size_t>(std::llround(lb.audio->ClipLength(loop) * kRate));
    lb.audio->SetClip(src, loop);
    lb.audio->SetLoop(src, true);
    lb.audio->Play(src);
    std::vector<float> out = lb.Render(lb.audio->ClipLength(loop) + 0.5);
    // The largest step between neighbouring samples in the first lap is the yardstick, since a
    // click would show as a bigger one at the seam. Requiring it to be above zero stops a silent
    // mix from passing.
    float inside = 0;
    for (size_t i = 1; i < length; ++i)
        inside = std::max(inside, std::fabs(out[i] - out[i - 1]));
    float seam = std::fabs(out[length] - out[length - 1]);
    EXPECT_GT(inside, 0.0f);
    EXPECT_LE(seam, inside);
    // And the second lap is the first again.
    for (size_t i = 0; i < size_t(kRate / 4); i += 997)
        EXPECT_NEAR(out[length + i], out[i], 1e-3) << i;
    EXPECT_TRUE(lb.audio->IsPlaying(src));
}

}  // namespace
}  // namespace vorla::testing
