#pragma once

// One library video: prepared while the description is read (the outside multi-source reader
// with the "MultiSource" XML, the H.263 codec and format, the frame file, the MP3 sound), and
// converted once when the movie is written. Afterwards its frame reader serves the VideoFrame
// tags and its sound serves the SoundStreamBlocks. Stop may come from another thread; it only
// sets flags.

#include "components/swf/EventsMessenger.h"
#include "components/swf/FrameReader.h"
#include "components/swf/FrameWriter.h"
#include "components/swf/Reframer.h"
#include "components/swf/SoundConvert.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Core::Reelmint {

class VideoConvert
{
public:
    VideoConvert() = default;
    VideoConvert(const VideoConvert&) = delete;
    VideoConvert& operator=(const VideoConvert&) = delete;

    // The frame file of a video in a folder (ending with '/'):
    // "<folder>_<identifier>__Video_H263_Dump_.tmp".
    static std::u16string FrameFileName(const std::u16string& folder, int32_t identifier);

    // Prepares the video with a new multi-source reader made by its class identifier. False
    // (the video is then dropped) without a folder, when the codec, the format or the reader
    // cannot be made, or when the reader refuses the XML. A format or encoder set-up that fails
    // still answers true, with the converter not ready.
    bool Init(int32_t identifier, const std::u16string& name, const std::u16string& xml, int32_t width,
              int32_t height, double frameRate, int32_t frames, const std::u16string& folder);
    // The same with a reader made by the caller (null fails as a reader that cannot be made).
    bool Init(int32_t identifier, const std::u16string& name, const std::u16string& xml, int32_t width,
              int32_t height, double frameRate, int32_t frames, const std::u16string& folder,
              IQivXMLVideoSource* source);
    void SetMessenger(EventsMessenger* messenger) { messenger_ = messenger; }

    // Codes the pictures and the sound; after a good run the frame file is closed with its index
    // and opened for reading. The reader is released in every case. Nothing happens while not
    // ready. Answers whether the run succeeded.
    bool Convert();
    // Marks the converter not ready and stops its loop.
    void Stop();

    bool IsReady() const { return ready_.load(); }
    // The SoundStreamBlock body of movie frame i (see SoundConvert::Block); false when the
    // converter or its sound is not ready or there is no such block.
    bool SoundBlock(size_t i, std::vector<uint8_t>& data) const;
    const FrameReader& Reader() const { return reader_; }
    const std::u16string& FrameFile() const { return frameFile_; }
    int32_t Identifier() const { return identifier_; }
    const std::u16string& Name() const { return name_; }
    int32_t Frames() const { return frames_; }
    double SourceRate() const { return sourceRate_; }
    const SoundConvert& Sound() const { return sound_; }

private:
    using SourceMaker = std::function<Com::ComPtr<IQivXMLVideoSource>()>;
    bool Prepare(int32_t identifier, const std::u16string& name, const std::u16string& xml, int32_t width,
                 int32_t height, double frameRate, int32_t frames, const std::u16string& folder,
                 const SourceMaker& makeSource);

    std::atomic<bool> ready_{false};
    int32_t identifier_ = 0;
    std::u16string name_;
    std::u16string frameFile_;
    FrameWriter writer_;
    FrameReader reader_;
    int32_t frames_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    double frameRate_ = 0.0;
    Com::ComPtr<IQivClipCodec3> codec_;
    Com::ComPtr<IQivH263VideoFormat> h263Format_;
    SoundConvert sound_;
    int32_t sourceWidth_ = 0;
    int32_t sourceHeight_ = 0;
    double sourceRate_ = 0.0;
    Com::ComPtr<IQivXMLVideoSource> source_;
    Reframer reframer_;
    EventsMessenger* messenger_ = nullptr;
};

} // namespace Core::Reelmint
