/*
 * Turns BGRA pictures and PCM sound into an encoded stream, using a scratch file that takes the
 * target's place at the end. A video format and the number of sound tracks are set first;
 * CreateVideoFile then builds the encoder, the picture buffer and the band converters from them.
 * WriteVideo converts a picture only if it differs from the previous one, and WriteAudio brings
 * sound to the output rate before both pass it to the same writer. CloseFile finishes and commits
 * the file, or drops it. Abandon is the common way back to the idle state, from failures as well
 * as from a normal close.
 */
#include "suite/QivBdVideoWriter/CQivBdVideoWriter.h"

#include "suite/QivCutlane/engine/OutputWriter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// rate is the rounded figure that callers see and match against; fpsNum and fpsDen are the exact
// fraction given to the encoder, such as 24000/1001 for 23.976.
struct Format
{
    int width;
    int height;
    double rate;
    int fpsNum;
    int fpsDen;
};

// The position in this table is the Index of availableVideoFormat and the value kept in
// formatIndex_, so reordering the entries changes what callers get for an index.
constexpr Format kFormats[] = {
    {1280, 720, 23.976, 24000, 1001},
    {1280, 720, 24, 24, 1},
    {1280, 720, 50, 50, 1},
    {1280, 720, 59.94, 60000, 1001},
    {1920, 1080, 23.976, 24000, 1001},
    {1920, 1080, 24, 24, 1},
};
constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

} // namespace

CQivBdVideoWriter::CQivBdVideoWriter() : CQivVideoFileWriter(u"QivBdVideoWriter") {}

CQivBdVideoWriter::~CQivBdVideoWriter()
{
    Abandon();
}

// Can be called in any state, including twice in a row or halfway through CreateVideoFile. The
// chosen formats and track counts are kept, so another file can be started without setting them
// again.
void CQivBdVideoWriter::Abandon()
{
    if (writer_) {
        writer_->Abandon();
        writer_.reset();
    }
    AbandonTarget();
    for (SwsContext* band : bands_) {
        sws_freeContext(band);
    }
    bands_.clear();
    bandRows_.clear();
    // av_frame_free accepts a null frame and sets the pointer back to null, which makes repeated
    // calls harmless.
    av_frame_free(&yuv_);
    // Swapping with an empty vector gives the memory back, 8,294,400 bytes for a 1920 x 1080
    // picture, where clear() would keep it. The zero size also forces the next file's first
    // picture to be converted.
    std::vector<uint8_t>().swap(lastPicture_);
    status_ = 0;
}

HRESULT CQivBdVideoWriter::CreateVideoFile(BSTR fileName)
{
    // A file still being written is dropped when another one is started.
    Abandon();
    // The option is reset for each file, so "AbandonFile" has an effect only when set after this
    // call and before CloseFile.
    abandon_ = false;
    frames_ = 0;
    resampleCursor_ = 0;
    if (formatIndex_ < 0) {
        return Fail(E_UNEXPECTED, u"No video format of the writer is set.");
    }
    const Format& f = kFormats[formatIndex_];
    const HRESULT opened = OpenTarget(Text(fileName));
    if (FAILED(opened)) {
        return opened;
    }
    Qiv::OutputWriter::Settings settings;
    settings.container = "mpegts";
    settings.videoCodec = "libx264";
    // The track count is read at this point, so it has to be set before the file is created.
    settings.audioCodec = audioTracks_ > 0 ? "ac3" : "";
    settings.width = f.width;
    settings.height = f.height;
    settings.fpsNum = f.fpsNum;
    settings.fpsDen = f.fpsDen;
    settings.sampleRate = kSampleRate;
    settings.channels = kChannels;
    settings.audioBitrate = 192000;
    // BDAV: each 188-byte packet behind a 4-byte arrival time stamp.
    settings.containerOptions = {{"mpegts_m2ts_mode", "1"}};
    writer_ = std::make_unique<Qiv::OutputWriter>();
    std::u16string error;
    if (!writer_->Open(file_->ScratchPath(), settings, error)) {
        Abandon();
        return Fail(E_FAIL, error);
    }
    yuv_ = av_frame_alloc();
    if (!yuv_) {
        Abandon();
        return E_OUTOFMEMORY;
    }
    // av_frame_get_buffer further down sizes its planes from these three fields, so they must be
    // filled in before it runs.
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = f.width;
    yuv_->height = f.height;
    // The colour conversion is the one step of a frame that runs on this thread alone: it is
    // split into bands of an even number of rows (so that each band owns its chroma rows).
    const int bandCount = 8;
    // Rounds up to an even height: 1080 / 8 = 135 becomes 136, giving seven bands of 136 rows and
    // a last one of 128. For 720 rows the result is 90, and all eight bands are equal.
    const int bandHeight = (f.height / bandCount + 1) & ~1;
    for (int top = 0; top < f.height; top += bandHeight) {
        const int rows = std::min(bandHeight, f.height - top);
        // Each band has its own context because one context cannot serve several threads at once.
        // Input and output sizes are equal, so only the pixel format changes.
        SwsContext* band = sws_getContext(f.width, rows, AV_PIX_FMT_BGRA, f.width, rows, AV_PIX_FMT_YUV420P,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!band) {
            Abandon();
            return E_OUTOFMEMORY;
        }
        bands_.push_back(band);
        bandRows_.push_back(rows);
    }
    if (av_frame_get_buffer(yuv_, 0) < 0) {
        Abandon();
        return E_OUTOFMEMORY;
    }
    status_ = 2;
    return S_OK;
}

HRESULT CQivBdVideoWriter::CloseFile()
{
    // Closing with no file open succeeds, so a second CloseFile does no harm.
    if (!writer_ || !file_) {
        Abandon();
        return S_OK;
    }
    if (abandon_) {
        Abandon();
        return S_OK;
    }
    std::u16string error;
    const bool finished = writer_->Finish(error);
    // The writer is destroyed before the target is committed, so it no longer exists when the
    // scratch file takes its final place.
    writer_.reset();
    if (!finished) {
        Abandon();
        return Fail(E_FAIL, error);
    }
    const HRESULT committed = CommitTarget();
    // The result is saved first because this call only clears the conversion state and must not
    // hide a failed commit.
    Abandon();
    return committed;
}

HRESULT CQivBdVideoWriter::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    // The name must match exactly, case included. A value that cannot be read as a boolean counts
    // as false, and a later call can take the request back, since the flag is acted on only in
    // CloseFile.
    if (Text(ParamName) == u"AbandonFile") {
        abandon_ = BoolValue(ParamValue).value_or(false);
    }
    // Other options (the XML contents among them) are taken and have no effect here.
    return S_OK;
}

HRESULT CQivBdVideoWriter::GetAdditionalParam(BSTR, VARIANT* ParamValue)
{
    if (!ParamValue) {
        return E_POINTER;
    }
    // The caller's variant is set to empty, not cleared, so any content it held is not released
    // here. S_FALSE tells that no option has a value to report.
    VariantInit(ParamValue);
    return S_FALSE;
}

HRESULT CQivBdVideoWriter::WriteVideo(IUnknown* pVideo)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame = Query<IQivUncompressedVideoFrame>(pVideo);
    // With no file open the answer is E_UNEXPECTED, whatever the argument; E_INVALIDARG means a
    // file is open but the object is no picture.
    if (!writer_ || !frame) {
        return writer_ ? E_INVALIDARG : E_UNEXPECTED;
    }
    const Format& f = kFormats[formatIndex_];
    LONG width = 0;
    LONG height = 0;
    LONG space = 0;
    LONG stride = 0;
    BYTE* plane = nullptr;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_ColorSpace(&space);
    frame->get_Stride(0, &stride);
    frame->get_Plane(0, &plane);
    // The getters' results are not examined: a width, height or plane left at its initial zero is
    // refused here. The bottom-up bit is masked off, so both row orders pass, and rows are then
    // reached through plane and stride alone.
    if (width != f.width || height != f.height || (space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA ||
        !plane) {
        return Fail(E_INVALIDARG, u"The frame is no BGRA picture of the file's size.");
    }
    // A picture the same as the last one converted has its conversion in yuv_ already: the
    // encoder only reads the frames it is handed, so yuv_ is handed again as it is.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // An empty lastPicture_ never matches, which covers the first picture and the one after a
    // failed conversion. Rows are compared one by one without their padding, since stride may be
    // larger than rowBytes, and the loop ends at the first difference.
    bool same = space == lastSpace_ && lastPicture_.size() == rowBytes * static_cast<size_t>(height);
    for (LONG row = 0; same && row < height; ++row) {
        same = std::memcmp(plane + static_cast<ptrdiff_t>(row) * stride,
                           lastPicture_.data() + static_cast<size_t>(row) * rowBytes, rowBytes) == 0;
    }
    if (!same) {
        // The buffer gets its full size before Convert runs, because the band threads write into
        // it at fixed offsets and it must not move under them.
        lastPicture_.resize(rowBytes * static_cast<size_t>(height));
        lastSpace_ = space;
        const HRESULT converted = Convert(plane, stride, rowBytes);
        if (FAILED(converted)) {
            // Nothing known is in yuv_ now.
            lastPicture_.clear();
            return converted;
        }
    }
    std::u16string error;
    // frames_ gives the picture's place in the stream. It advances only after a successful write,
    // so a refused picture leaves no gap in the numbering.
    if (!writer_->WritePicture(yuv_, frames_, error)) {
        return Fail(E_FAIL, error);
    }
    ++frames_;
    return S_OK;
}

HRESULT CQivBdVideoWriter::Convert(const BYTE* plane, LONG stride, size_t rowBytes)
{
    // The encoder may still hold references to the buffers of the previous picture. In that case
    // this call gives yuv_ buffers of its own, so pictures already handed over do not change. It
    // must precede the threads, as the data pointers may be replaced.
    if (av_frame_make_writable(yuv_) < 0) {
        return E_OUTOFMEMORY;
    }
    // Runs for all bands at the same time without a lock, because each call touches only its own
    // rows. The captures are by reference, which holds because every helper is joined before this
    // method returns.
    auto convert = [&](size_t b) {
        int top = 0;
        for (size_t k = 0; k < b; ++k) {
            top += bandRows_[k];
        }
        // For 1080 rows, band 3 starts at row 3 * 136 = 408, and at row 204 in the two chroma
        // planes. The offset is signed, so a negative stride walks upwards through memory.
        const uint8_t* source[1] = {plane + static_cast<ptrdiff_t>(top) * stride};
        const int strides[1] = {stride};
        uint8_t* target[3] = {yuv_->data[0] + static_cast<ptrdiff_t>(top) * yuv_->linesize[0],
                              yuv_->data[1] + static_cast<ptrdiff_t>(top / 2) * yuv_->linesize[1],
                              yuv_->data[2] + static_cast<ptrdiff_t>(top / 2) * yuv_->linesize[2]};
        // The slice starts at 0, not at top, because each context regards its band as a complete
        // picture.
        sws_scale(bands_[b], source, strides, 0, bandRows_[b], target, yuv_->linesize);
        // Each band keeps its rows for the next picture's comparison.
        for (int row = top; row < top + bandRows_[b]; ++row) {
            std::memcpy(lastPicture_.data() + static_cast<size_t>(row) * rowBytes,
                        plane + static_cast<ptrdiff_t>(row) * stride, rowBytes);
        }
    };
    std::vector<std::thread> helpers;
    // Band 0 is done on the calling thread, so eight bands need seven helpers.
    for (size_t b = 1; b < bands_.size(); ++b) {
        helpers.emplace_back(convert, b);
    }
    convert(0);
    // The join is needed before yuv_ goes to the encoder, and a std::thread destroyed while still
    // joinable would end the process.
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return S_OK;
}

HRESULT CQivBdVideoWriter::WriteAudio(IUnknown* pAudio)
{
    Com::ComPtr<IQivAudioData> audio = Query<IQivAudioData>(pAudio);
    if (!writer_ || !audio) {
        return writer_ ? E_INVALIDARG : E_UNEXPECTED;
    }
    // Without a sound track, sound is accepted and dropped, so a caller need not treat silent
    // files differently.
    if (audioTracks_ <= 0) {
        return S_OK;
    }
    LONG rate = 0;
    LONG channels = 0;
    LONG bits = 0;
    LONG size = 0;
    BYTE* buffer = nullptr;
    audio->get_SampleRate(&rate);
    audio->get_Channels(&channels);
    audio->get_SampleSize(&bits);
    audio->get_DataSize(&size);
    audio->get_Buffer(&buffer);
    if (rate <= 0 || channels <= 0 || bits != 16 || !buffer) {
        return Fail(E_INVALIDARG, u"The sound is no 16-bit PCM.");
    }
    // count is in sample frames, one value per channel. A partial frame at the end is left out:
    // 4,410 bytes of stereo give 1,102 frames and the last 2 bytes are ignored.
    const size_t count = static_cast<size_t>(size) / (2u * static_cast<size_t>(channels));
    std::vector<int16_t> pcm(count * static_cast<size_t>(channels));
    std::memcpy(pcm.data(), buffer, pcm.size() * sizeof(int16_t));
    // To 48,000 Hz stereo: the nearest earlier sample of each output instant.
    const double step = static_cast<double>(rate) / kSampleRate;
    std::vector<float> out;
    for (; resampleCursor_ < static_cast<double>(count); resampleCursor_ += step) {
        const size_t i = static_cast<size_t>(resampleCursor_);
        for (int c = 0; c < kChannels; ++c) {
            // Mono sound goes to both output channels. Of more than two channels, the first two
            // are kept and the others are not mixed in.
            const int from = c < channels ? c : channels - 1;
            out.push_back(
                static_cast<float>(pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(from)]) /
                32768.0f);
        }
    }
    // The rest carries over so that buffer borders cause no jump. At 44,100 Hz, 100 input frames
    // give 109 output frames, the cursor stops at 100.14375, and the next buffer starts at
    // 0.14375.
    resampleCursor_ -= static_cast<double>(count);
    std::u16string error;
    return writer_->WriteSound(out, error) ? S_OK : Fail(E_FAIL, error);
}

HRESULT CQivBdVideoWriter::put_CompressedVideo(VARIANT_BOOL newVal)
{
    return newVal == VARIANT_FALSE ? S_OK
                                   : Fail(E_INVALIDARG, u"The writer takes uncompressed pictures only.");
}

HRESULT CQivBdVideoWriter::get_CompressedAudio(VARIANT_BOOL* pVal)
{
    return Answer<VARIANT_BOOL>(pVal, VARIANT_FALSE);
}

HRESULT CQivBdVideoWriter::put_CompressedAudio(VARIANT_BOOL newVal)
{
    return newVal == VARIANT_FALSE ? S_OK : Fail(E_INVALIDARG, u"The writer takes uncompressed sound only.");
}

// Has to come before CreateVideoFile, which takes the picture size and rate from the chosen entry.
// A refused format leaves the earlier choice in place.
HRESULT CQivBdVideoWriter::put_videoFormat(IUnknown* newVal)
{
    Com::ComPtr<IQivVideoFormat> format = Query<IQivVideoFormat>(newVal);
    if (!format) {
        return Fail(E_INVALIDARG, u"The video format is no video format object.");
    }
    LONG width = 0;
    LONG height = 0;
    DOUBLE rate = 0;
    format->get_Width(&width);
    format->get_Height(&height);
    format->get_FrameRate(&rate);
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        // The tolerance lets a caller pass either 23.976 or 24000 / 1001 = 23.97602..., while 24
        // is still a different format.
        if (kFormats[i].width == width && kFormats[i].height == height &&
            std::fabs(kFormats[i].rate - rate) < 1e-3) {
            formatIndex_ = i;
            videoFormat_ = Com::ComPtr<IUnknown>(newVal);
            return S_OK;
        }
    }
    return Fail(E_INVALIDARG, u"The writer does not offer this video format.");
}

HRESULT CQivBdVideoWriter::get_audioFormat(IUnknown** pVal)
{
    return AnswerObject(pVal, audioFormat_);
}

// The object is kept to be returned by get_audioFormat. It does not steer WriteAudio, which reads
// rate and channels from every buffer and converts them.
HRESULT CQivBdVideoWriter::put_audioFormat(IUnknown* newVal)
{
    Com::ComPtr<IQivAudioFormat> format = Query<IQivAudioFormat>(newVal);
    if (!format) {
        return Fail(E_INVALIDARG, u"The audio format is no audio format object.");
    }
    LONG rate = 0;
    LONG channels = 0;
    format->get_SampleRate(&rate);
    format->get_Channels(&channels);
    if (rate != kSampleRate || channels != kChannels) {
        return Fail(E_INVALIDARG, u"The writer does not offer this audio format.");
    }
    audioFormat_ = Com::ComPtr<IUnknown>(newVal);
    return S_OK;
}

HRESULT CQivBdVideoWriter::get_videoTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, videoTracks_);
}

HRESULT CQivBdVideoWriter::put_videoTracksCount(LONG newVal)
{
    if (newVal != 1) {
        return Fail(E_INVALIDARG, u"The writer writes one video track.");
    }
    videoTracks_ = newVal;
    return S_OK;
}

HRESULT CQivBdVideoWriter::get_audioTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, audioTracks_);
}

// Besides selecting the codec in CreateVideoFile, this count decides in WriteAudio whether sound
// is written or dropped.
HRESULT CQivBdVideoWriter::put_audioTracksCount(LONG newVal)
{
    if (newVal < 0 || newVal > 1) {
        return Fail(E_INVALIDARG, u"The writer writes at most one audio track.");
    }
    audioTracks_ = newVal;
    return S_OK;
}

HRESULT CQivBdVideoWriter::get_audioTrackNumber(LONG* pVal)
{
    return Answer<LONG>(pVal, 0);
}

HRESULT CQivBdVideoWriter::put_audioTrackNumber(LONG newVal)
{
    // Track numbers count from 0, and with at most one sound track no other number is valid.
    return newVal == 0 ? S_OK : E_INVALIDARG;
}

HRESULT CQivBdVideoWriter::get_availableVideoFormatsCount(LONG* pVal)
{
    return Answer<LONG>(pVal, static_cast<LONG>(std::size(kFormats)));
}

HRESULT CQivBdVideoWriter::availableVideoFormat(LONG Index, IUnknown** pVal)
{
    HRESULT hr = CheckOffer(Index, static_cast<LONG>(std::size(kFormats)), pVal);
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<IQivMPEGsVideoFormat> format;
    hr = CreateObject(CLSID_CQivMPEGsVideoFormat, format);
    if (FAILED(hr)) {
        return hr;
    }
    const Format& f = kFormats[Index];
    // Width, height and rate come from the same table entry that put_videoFormat compares with, so
    // the values offered here match when they are passed back.
    format->put_Width(f.width);
    format->put_Height(f.height);
    format->put_FrameRate(f.rate);
    format->put_AspectRatioX(16);
    format->put_AspectRatioY(9);
    *pVal = format.Detach();
    return S_OK;
}

HRESULT CQivBdVideoWriter::get_availableAudioFormatsCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 1);
}

HRESULT CQivBdVideoWriter::availableAudioFormat(LONG Index, IUnknown** pVal)
{
    HRESULT hr = CheckOffer(Index, 1, pVal);
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<IQivAudioFormat> format;
    hr = CreateObject(CLSID_CQivAudioFormat, format);
    if (FAILED(hr)) {
        return hr;
    }
    // These are the values put_audioFormat asks for. Detach then passes the reference to the
    // caller, who has to release it.
    format->put_SampleRate(kSampleRate);
    format->put_Channels(kChannels);
    format->put_SampleSize(16);
    *pVal = format.Detach();
    return S_OK;
}
