/*
 * Plays clips by number through a replaceable back end and traces what is played. HostAudio keeps
 * the clip names and lengths and a slot for every source; a source's number is its slot index,
 * shared with the back end. Setters check the number, update the slot and pass the change on, so
 * UseBackend can set up a new back end from the slots. InstallAudio starts on a silent back end
 * and, when a device is wanted, swaps it in from an Input phase hook.
 */
#include "host/audio/host_audio.h"

#include <thread>

#include "host/audio/openal_backend.h"
#include "host/audio/silent_backend.h"
#include "host/scene/runtime.h"

namespace vorla {

HostAudio::HostAudio(const SoundBank& bank, std::vector<std::vector<float>> samples,
                     std::unique_ptr<AudioBackend> backend, Trace& trace, uint64_t seed)
    : backend_(std::move(backend)), trace_(trace), rng_(seed ^ 0x50f7c0de5eedull) {
    // A clip's id is its index in bank order; names_, lengths_ and the samples must all keep that
    // order.
    for (const BankClip& c : bank.Clips()) {
        names_.push_back(c.name);
        lengths_.push_back(c.length);
    }
    backend_->SetClips(lengths_, std::move(samples));
    // Enough for the managers' sources and a full pool, so no frame ever grows it.
    sources_.reserve(64);
}

AudioClip HostAudio::FindClip(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return AudioClip{static_cast<int32_t>(i)};
    }
    return {};
}

std::string_view HostAudio::ClipName(AudioClip clip) const {
    return clip.Valid() && static_cast<size_t>(clip.id) < names_.size()
               ? std::string_view(names_[static_cast<size_t>(clip.id)])
               : std::string_view();
}

double HostAudio::ClipLength(AudioClip clip) const {
    return clip.Valid() && static_cast<size_t>(clip.id) < lengths_.size()
               ? lengths_[static_cast<size_t>(clip.id)]
               : 0.0;
}

bool HostAudio::Valid(int source) const {
    return source >= 0 && static_cast<size_t>(source) < sources_.size() &&
           sources_[static_cast<size_t>(source)].alive;
}

// Takes the lowest free slot, so numbers are reused: with 0 and 2 alive the next source is 1. A
// caller must drop a number once it is released.
int HostAudio::CreateSource(std::string_view label) {
    size_t i = 0;
    while (i < sources_.size() && sources_[i].alive)
        ++i;
    if (i == sources_.size()) sources_.emplace_back();
    Source& s = sources_[i];
    s = Source{};
    s.label = std::string(label) + "#" + std::to_string(i);
    s.alive = true;
    backend_->AddSource(static_cast<int>(i));
    return static_cast<int>(i);
}

void HostAudio::ReleaseSource(int source) {
    if (!Valid(source)) return;
    backend_->RemoveSource(source);
    sources_[static_cast<size_t>(source)].alive = false;
}

void HostAudio::SetClip(int source, AudioClip clip) {
    if (!Valid(source)) return;
    Source& s = sources_[static_cast<size_t>(source)];
    s.clip = clip;
    // Until the next Play, volume changes on this source are not traced as music.
    s.started = false;
    // As with any engine's source, a new clip stops the old one.
    backend_->Play(source, -1, s.loop, s.volume);
}

void HostAudio::SetVolume(int source, float volume) {
    if (!Valid(source)) return;
    Source& s = sources_[static_cast<size_t>(source)];
    bool changed = s.volume != volume;
    s.volume = volume;
    backend_->SetVolume(source, volume);
    // Only a real change on a looping, started source is traced, so setting the same volume every
    // frame adds nothing.
    if (changed && s.loop && s.started) TraceMusic(s, false);
}

void HostAudio::SetLoop(int source, bool loop) {
    if (!Valid(source)) return;
    sources_[static_cast<size_t>(source)].loop = loop;
    backend_->SetLoop(source, loop);
}

void HostAudio::Play(int source) {
    if (!Valid(source)) return;
    Source& s = sources_[static_cast<size_t>(source)];
    if (!s.clip.Valid()) return;
    // Set only after the clip check above; TraceMusic relies on that when SetVolume calls it,
    // since it indexes names_ without checking.
    s.started = true;
    backend_->Play(source, s.clip.id, s.loop, s.volume);
    if (s.loop) {
        TraceMusic(s, true);
    } else if (trace_.Wants("sound")) {
        trace_.Emit("sound", {{"clip", names_[static_cast<size_t>(s.clip.id)]},
                              {"source", s.label},
                              {"volume", s.volume}});
    }
}

void HostAudio::PlayOneShot(int source, AudioClip clip) {
    if (!Valid(source) || !clip.Valid()) return;
    Source& s = sources_[static_cast<size_t>(source)];
    backend_->PlayOneShot(source, clip.id, s.volume);
    if (trace_.Wants("sound")) {
        trace_.Emit("sound", {{"clip", names_[static_cast<size_t>(clip.id)]},
                              {"source", s.label},
                              {"volume", s.volume}});
    }
}

bool HostAudio::IsPlaying(int source) const {
    return Valid(source) && backend_->IsPlaying(source);
}

void HostAudio::SetMuted(bool muted) {
    // Remembered here because UseBackend must pass it on to a back end that arrives during a
    // pause.
    muted_ = muted;
    backend_->SetMuted(muted);
}

void HostAudio::UseBackend(std::unique_ptr<AudioBackend> backend,
                           std::vector<std::vector<float>> samples) {
    // The old back end is destroyed here. The new one needs its clips before its sources, which
    // keep their old numbers; dead slots are skipped.
    backend_ = std::move(backend);
    backend_->SetClips(lengths_, std::move(samples));
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (!sources_[i].alive) continue;
        int id = static_cast<int>(i);
        backend_->AddSource(id);
        backend_->SetVolume(id, sources_[i].volume);
        backend_->SetLoop(id, sources_[i].loop);
    }
    backend_->SetMuted(muted_);
}

void HostAudio::TraceMusic(const Source& s, bool start) {
    if (!trace_.Wants("music")) return;
    trace_.Emit("music", {{"clip", names_[static_cast<size_t>(s.clip.id)]},
                          {"source", s.label},
                          {"volume", s.volume},
                          {"start", start}});
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
}

// The caller owns the result, but the service entry and the hooks hold bare pointers to it, so it
// must outlive their use. With a device, bank is captured by reference and must last until the
// hook has first run.
std::unique_ptr<HostAudio> InstallAudio(Runtime& rt, const SoundBank& bank, AudioOutput output,
                                        uint64_t seed) {
    auto audio = std::make_unique<HostAudio>(
        bank, std::vector<std::vector<float>>{},
        std::make_unique<SilentBackend>([&rt] { return rt.HostTime(); }), rt.GetTrace(), seed);
    rt.AddService<Audio>(audio.get());
    HostAudio* raw = audio.get();
    rt.onAppPause.push_back([raw](bool paused) { raw->SetMuted(paused); });
    if (output == AudioOutput::Device) {
        // The hook stays registered, so this shared flag limits it to one attempt; it is set
        // before opening, so a failed device is not tried again.
        auto opened = std::make_shared<bool>(false);
        rt.hooks.Add(FramePhase::Input, [raw, &rt, &bank, opened] {
            if (*opened) return;
            *opened = true;
            std::string error;
            auto device = OpenAlBackend::OpenDevice(&error);
            if (!device) {
                rt.Log("audio: " + error + "; the game plays silently");
                return;
            }
            int threads = static_cast<int>(std::min(8u, std::thread::hardware_concurrency()));
            // Samples are rendered only once a device has opened, so a silent run does not pay for
            // them.
            raw->UseBackend(std::move(device), bank.RenderAll(threads));
        });
    }
    return audio;
}

}  // namespace vorla
