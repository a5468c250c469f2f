/*
 * Codes one library video into a temporary frame file and then serves it from there. Prepare
 * builds the codec, the format and the source and opens the frame file; Convert lets the reframer
 * pull pictures from the source through the codec into the file and the sound object, and reopens
 * the file for reading. ready_ links the steps: it is set when the whole format chain succeeded,
 * stays set after a run so that SoundBlock can answer, and is cleared by Stop.
 */
#include "components/swf/VideoConvert.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/win/FourCC.h"

#include <string>

namespace Core::Reelmint {

namespace {

using Platform::FourCC;

std::u16string Decimal(int32_t value)
{
    std::string digits = std::to_string(value);
    // Digits and a minus sign are ASCII, so widening them one by one gives correct UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string VideoConvert::FrameFileName(const std::u16string& folder, int32_t identifier)
{
    // Nothing is put between the folder and the name, so the folder must bring its own separator:
    // "tmp/" and 7 give "tmp/_7__Video_H263_Dump_.tmp".
    return folder + u"_" + Decimal(identifier) + u"_" + u"_Video_H263_Dump_.tmp";
}

bool VideoConvert::Init(int32_t identifier, const std::u16string& name, const std::u16string& xml,
                        int32_t width, int32_t height, double frameRate, int32_t frames,
                        const std::u16string& folder)
{
    // The source is passed as a maker, so it is created only after the codec and the format exist.
    return Prepare(identifier, name, xml, width, height, frameRate, frames, folder, [] {
        Com::ComPtr<IQivXMLVideoSource> source;
        if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IQivXMLVideoSource), source.PutVoid()))) {
            source.Reset();
        }
        return source;
    });
}

bool VideoConvert::Init(int32_t identifier, const std::u16string& name, const std::u16string& xml,
                        int32_t width, int32_t height, double frameRate, int32_t frames,
                        const std::u16string& folder, IQivXMLVideoSource* source)
{
    return Prepare(identifier, name, xml, width, height, frameRate, frames, folder,
                   [source] { return Com::ComPtr<IQivXMLVideoSource>(source); });
}

bool VideoConvert::Prepare(int32_t identifier, const std::u16string& name, const std::u16string& xml,
                           int32_t width, int32_t height, double frameRate, int32_t frames,
                           const std::u16string& folder, const SourceMaker& makeSource)
{
    // Cleared first, so a set-up that ends early cannot leave the state of an earlier one
    // standing.
    ready_ = false;
    identifier_ = identifier;
    name_ = name;
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    frames_ = frames;
    if (folder.empty()) {
        return false;
    }
    frameFile_ = FrameFileName(folder, identifier);

    if (FAILED(CoCreateInstance(CLSID_CQivH263VideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivH263VideoFormat),
                                h263Format_.PutVoid())) ||
        !h263Format_) {
        return false;
    }
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_QivClipCodec3, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid())) ||
        !unknown || FAILED(OleRun(unknown.Get())) ||
        FAILED(unknown->QueryInterface(__uuidof(IQivClipCodec3), codec_.PutVoid())) || !codec_) {
        return false;
    }
    source_ = makeSource();
    if (!source_) {
        return false;
    }
    const Com::Bstr text(xml);
    // The text can be missing when its allocation failed; that is treated like a description the
    // source refuses.
    HRESULT loaded = text ? source_->LoadDescription(text.Get()) : E_OUTOFMEMORY;
    if (FAILED(loaded)) {
        source_.Reset();
        return false;
    }

    // The source's picture size is not used: the codec scales to the format; only its rate
    // decides which pictures are dropped.
    Com::ComPtr<IUnknown> formatObject;
    Com::ComPtr<IQivVideoFormat> sourceFormat;
    LONG sw = 0, sh = 0;
    DOUBLE sr = 0.0;
    // The chain stops at the first failure. The source fields are then left unchanged and the
    // codec gets no format, yet the function goes on and answers true; callers tell the difference
    // by IsReady.
    bool set = SUCCEEDED(source_->get_VideoFormat(formatObject.Put())) && formatObject &&
               SUCCEEDED(formatObject->QueryInterface(__uuidof(IQivVideoFormat), sourceFormat.PutVoid())) &&
               sourceFormat && SUCCEEDED(sourceFormat->get_Width(&sw)) &&
               SUCCEEDED(sourceFormat->get_Height(&sh)) && SUCCEEDED(sourceFormat->get_FrameRate(&sr));
    if (set) {
        sourceWidth_ = sw;
        sourceHeight_ = sh;
        sourceRate_ = sr;
        // Defaults come before the single values so that they do not overwrite them, and the codec
        // gets the format last, when it is complete.
        set = SUCCEEDED(h263Format_->SetDefaultProperties()) &&
              SUCCEEDED(h263Format_->put_InternalCodecType(QivClipCodecSorensonH263)) &&
              SUCCEEDED(h263Format_->put_fccHandler(FourCC("S263"))) &&
              SUCCEEDED(h263Format_->put_FrameRate(frameRate_)) &&
              SUCCEEDED(codec_->SetFormat(h263Format_.Get()));
    }
    if (set) {
        ready_ = true;
        writer_.Create(frameFile_);
    }
    sound_.Init(frameRate_);
    return true;
}

bool VideoConvert::Convert()
{
    if (!ready_) {
        // The source is released here too, so a video that never became ready does not hold on to
        // it.
        source_.Reset();
        return false;
    }
    reframer_.Setup(sourceRate_, frameRate_, messenger_, source_.Get(), codec_.Get());
    bool ran = reframer_.Run(frames_, writer_, sound_);
    if (ran) {
        // The writer must have finished the file before the reader opens the same name and loads
        // the index. After a failed run neither happens.
        writer_.Close();
        if (reader_.Open(frameFile_)) {
            reader_.LoadIndex();
        }
    }
    source_.Reset();
    return ran;
}

// Also shuts off the results: after Stop, SoundBlock answers false even for blocks that were
// already coded.
void VideoConvert::Stop()
{
    ready_ = false;
    reframer_.Stop();
}

bool VideoConvert::SoundBlock(size_t i, std::vector<uint8_t>& data) const
{
    // Emptied before the check, so a false answer never leaves the caller with the bytes of an
    // earlier block.
    data.clear();
    if (!ready_) {
        return false;
    }
    return sound_.Block(i, data);
}

} // namespace Core::Reelmint
