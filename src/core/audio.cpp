/*
 * Forwards a scene object's sound calls to the host's audio service, under a source number that
 * OnCreate obtains and the destructor gives back.
 */
#include "core/audio.h"

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

void AudioSource::Describe(Fields<AudioSource>& f) {
    f.Add("volume", &AudioSource::volume);
    f.Add("loop", &AudioSource::loop);
}

AudioSource::~AudioSource() {
    // Without a service, or before OnCreate, source_ is still -1 and there is nothing to release.
    if (audio_ != nullptr && source_ >= 0) audio_->ReleaseSource(source_);
}

void AudioSource::OnCreate() {
    audio_ = Engine::Get().Installed<Audio>();
    if (audio_ == nullptr) return;
    // The trace names a source by its path, so the manager's sources stand apart from the
    // pool's items of the same name.
    std::string label = Object().name;
    // Each parent goes in front: "Hit" under "Pool" under "Root" becomes "Root/Pool/Hit".
    for (SceneObject* p = Object().Parent(); p != nullptr; p = p->Parent())
        label = p->name + "/" + label;
    source_ = audio_->CreateSource(label);
    // Hands over what the fields already hold; later changes reach the source only through the
    // setters.
    audio_->SetVolume(source_, volume);
    audio_->SetLoop(source_, loop);
}

void AudioSource::SetClip(AudioClip c) {
    clip_ = c;
    if (audio_ != nullptr) audio_->SetClip(source_, c);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (audio_ != nullptr) audio_->SetVolume(source_, v);
}

void AudioSource::SetLoop(bool l) {
    loop = l;
    if (audio_ != nullptr) audio_->SetLoop(source_, l);
}

void AudioSource::Play() {
    if (audio_ != nullptr) audio_->Play(source_);
}

void AudioSource::PlayOneShot(AudioClip c) {
    if (audio_ != nullptr) audio_->PlayOneShot(source_, c);
}

bool AudioSource::IsPlaying() const {
    // Without a service a source never counts as busy.
    return audio_ != nullptr && audio_->IsPlaying(source_);
}

}  // namespace vorla
