#include "components/swf/Reframer.h"

#include "components/swf/FrameWriter.h"
#include "components/swf/SoundConvert.h"

#include "platform/com/ComPtr.h"

#include <algorithm>

namespace Core::Reelmint {

void Reframer::Setup(double sourceRate, double movieRate, EventsMessenger* messenger,
                     IQivXMLVideoSource* source, IQivClipCodec3* codec)
{
    sourceRate_ = sourceRate;
    movieRate_ = movieRate;
    messenger_ = messenger;
    source_ = source;
    codec_ = codec;
}

void Reframer::AddSound(double durationMs, SoundConvert& sound)
{
    Com::ComPtr<IUnknown> audio;
    if (SUCCEEDED(source_->GetAudio(durationMs, audio.Put())) && audio) {
        sound.Add(audio.Get());
    }
}

bool Reframer::Run(int32_t frames, FrameWriter& writer, SoundConvert& sound)
{
    if (!source_ || !codec_ || movieRate_ <= 0.0) {
        return false;
    }
    const double msPerFrame = 1000.0 / movieRate_;
    // A source that does not know its rate is taken as running at the movie's.
    const double ratio = sourceRate_ > 0.0 ? movieRate_ / sourceRate_ : 1.0;
    const double step = frames > 0 ? 100.0 / frames : 0.0;
    double percent = 0.0;
    int32_t coded = 0;
    // Source picture k is kept while the pictures kept so far do not run ahead of the movie time
    // it stands for (k x ratio movie frames), so that a faster source is thinned out evenly and
    // stays in step with its sound, one buffer of a movie frame's length per source picture.
    int64_t taken = 0;
    int64_t kept = 0;

    if (FAILED(source_->SetPosition(0.0)) || FAILED(codec_->StartEncoding())) {
        return false;
    }
    if (messenger_) {
        messenger_->SetStage(u"Video convert");
    }
    if (!IsStopped()) {
        while (coded < frames) {
            if (messenger_) {
                messenger_->Checkpoint();
            }
            Com::ComPtr<IUnknown> frame;
            if (FAILED(source_->GetNextVideoFrame(frame.Put())) || !frame) {
                break;
            }
            bool keep = static_cast<double>(kept) <= static_cast<double>(taken) * ratio + 1e-6;
            ++taken;
            if (keep) {
                ++kept;
            }
            if (keep && SUCCEEDED(codec_->PushFrame(0, frame.Get()))) {
                Com::ComPtr<IUnknown> out;
                if (SUCCEEDED(codec_->PullFrame(out.Put()))) {
                    if (out) {
                        writer.Write(out.Get());
                    }
                    ++coded;
                    percent = std::min(100.0, percent + step);
                    if (messenger_) {
                        messenger_->SendProgress(static_cast<int>(percent));
                    }
                }
            }
            frame.Reset();
            AddSound(msPerFrame, sound);
            if (IsStopped()) {
                break;
            }
        }
    }
    // The end of the input; the pictures the codec still holds follow, each with its sound.
    codec_->PushFrame(1, nullptr);
    while (!IsStopped()) {
        Com::ComPtr<IUnknown> out;
        if (FAILED(codec_->PullFrame(out.Put())) || !out) {
            break;
        }
        writer.Write(out.Get());
        AddSound(msPerFrame, sound);
    }
    if (FAILED(codec_->StopEncoding())) {
        return false;
    }
    if (messenger_) {
        messenger_->SendProgress(100);
    }
    return true;
}

} // namespace Core::Reelmint
