/*
 * Writes pushed 32-bit pictures as one raw BGRA stream in an AVI file, using libavformat. A caller
 * first sets a video format, then calls CreateVideoFile, WriteVideo for each picture, and
 * CloseFile. The muxer writes to the scratch path of the file target, and only a CloseFile without
 * errors commits it to the real name. Every other way out goes through Abandon, which releases the
 * muxer and drops the target. The format setter fixes the size and rate that the header, the frame
 * checks and the time stamps all rely on.
 */
#include "suite/QivRiffClip3/CQivRiffVideoFile.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One row of the table of offered formats. The frame rate and the handler code are the same for
// all rows, so availableVideoFormat sets them itself.
struct OfferedFormat
{
    LONG colorSpace;
    LONG width;
    LONG height;
    LONG aspectX;
    LONG aspectY;
};

// Uncompressed pictures, planar 4:2:0 first, then 32-bit bottom-up ones of the usual sizes, and
// last the 32-bit top-down picture at the preview size.
constexpr OfferedFormat kFormats[] = {
    {QivColorSpaceYUV420, 720, 480, 4, 3},
    {QivColorSpaceBGRA | QivColorSpaceBottomUp, 720, 480, 4, 3},
    {QivColorSpaceBGRA | QivColorSpaceBottomUp, 720, 576, 4, 3},
    {QivColorSpaceBGRA | QivColorSpaceBottomUp, 1280, 720, 16, 9},
    {QivColorSpaceBGRA, 352, 240, 352, 240},
};
constexpr LONG kFourCcDib = 0x20424944; // "DIB "
// Keeps the packet size within an int: 16384 x 16384 x 4 bytes is 1073741824, below the limit of
// 2147483647.
constexpr LONG kMaxSide = 16384;

std::u16string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return Platform::Utf8ToUtf16(text);
}

} // namespace

CQivRiffVideoFile::CQivRiffVideoFile() : CQivVideoFileWriter(u"QivRiffClip3") {}

// An object released without CloseFile drops its unfinished file.
CQivRiffVideoFile::~CQivRiffVideoFile()
{
    Abandon();
}

// The cast matters because the result travels as void*: it must already point at the requested
// base.
void* CQivRiffVideoFile::FindInterface(REFIID riid)
{
    return riid == __uuidof(IQivVideoFileTemplate) ? static_cast<IQivVideoFileTemplate*>(this) : nullptr;
}

// Can be called in any state and more than once, since an absent muxer is skipped. The output is
// closed before the context is freed, because avformat_free_context does not close it. The stream
// belongs to the context and goes with it, so stream_ is only cleared.
void CQivRiffVideoFile::Abandon()
{
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
        format_ = nullptr;
        stream_ = nullptr;
    }
    AbandonTarget();
    status_ = 0;
}

HRESULT CQivRiffVideoFile::CreateVideoFile(BSTR fileName)
{
    // A file still being written is dropped first, even if this call then fails. The flags are
    // reset too, so "AbandonFile" counts only when set after CreateVideoFile.
    Abandon();
    frames_ = 0;
    abandon_ = false;
    writeFailed_ = false;
    if (!videoFormat_ || width_ <= 0 || height_ <= 0) {
        return Fail(E_UNEXPECTED, u"No video format of the file is set.");
    }
    const std::u16string path = Text(fileName);
    if (path.empty()) {
        return Fail(E_INVALIDARG, u"The file has no name.");
    }
    const HRESULT opened = OpenTarget(path);
    if (FAILED(opened)) {
        return opened;
    }
    // The files are previews, made again when missing: replaced whole, but not flushed to disk.
    file_->SetDurable(false);
    // The container is named outright, so the extension of the file name plays no part in choosing
    // it.
    int result = avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr);
    if (result < 0 || !format_) {
        Abandon();
        return Fail(E_FAIL, u"The AVI writer is not available: " + AvError(result));
    }
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_) {
        Abandon();
        return E_OUTOFMEMORY;
    }
    stream_->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream_->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream_->codecpar->format = AV_PIX_FMT_BGRA;
    stream_->codecpar->width = width_;
    stream_->codecpar->height = height_;
    stream_->codecpar->bits_per_coded_sample = 32;
    // The time base is the inverse of the rate: 25 frames a second gives ticks of 1/25 second, one
    // for each frame.
    stream_->time_base = AVRational{rateDen_, rateNum_};
    stream_->avg_frame_rate = AVRational{rateNum_, rateDen_};
    stream_->r_frame_rate = stream_->avg_frame_rate;
    result = avio_open(&format_->pb, file_->ScratchPath().c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        Abandon();
        return Fail(E_FAIL, u"The video file cannot be opened: " + AvError(result));
    }
    result = avformat_write_header(format_, nullptr);
    if (result < 0) {
        Abandon();
        return Fail(E_FAIL, u"The AVI header cannot be written: " + AvError(result));
    }
    status_ = 2;
    return S_OK;
}

// Ends in one of three ways: nothing was open (S_OK, so a second close does no harm), the file is
// dropped, or it is completed and committed.
HRESULT CQivRiffVideoFile::CloseFile()
{
    if (!format_ || !file_) {
        Abandon();
        return S_OK;
    }
    // A failed write is reported even when the caller also asked to abandon; a requested abandon
    // alone is a success.
    if (abandon_ || writeFailed_) {
        // The target stays as it was: a file with lost frames is no preview.
        const bool failed = writeFailed_;
        Abandon();
        return failed ? Fail(E_FAIL, u"Frames of the file could not be written; it was not kept.") : S_OK;
    }
    // The trailer needs the output still open, and the output must be closed before CommitTarget
    // so that buffered bytes have reached the scratch file.
    const int trailer = av_write_trailer(format_);
    avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    stream_ = nullptr;
    if (trailer < 0) {
        // The muxer is already gone here, so this only drops the target and resets the status.
        Abandon();
        return Fail(E_FAIL, u"The AVI index cannot be written: " + AvError(trailer));
    }
    const HRESULT committed = CommitTarget();
    status_ = 0;
    return committed;
}

HRESULT CQivRiffVideoFile::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    if (Text(ParamName) == u"AbandonFile") {
        // A value that cannot be read as a boolean counts as false, whereas for
        // "IsLoadExternalCodecs" it leaves the setting as it was.
        abandon_ = BoolValue(ParamValue).value_or(false);
        return S_OK;
    }
    if (Text(ParamName) == u"IsLoadExternalCodecs") {
        loadExternalCodecs_ = BoolValue(ParamValue).value_or(loadExternalCodecs_);
    }
    // Other options are taken and have no effect: the file is always raw video.
    return S_OK;
}

// "IsLoadExternalCodecs" is the one option that can be read back; for other names the answer is
// S_FALSE with an empty variant.
HRESULT CQivRiffVideoFile::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) {
        return E_POINTER;
    }
    // VariantInit does not free earlier contents, so the caller must pass a variant that owns
    // nothing.
    VariantInit(ParamValue);
    if (Text(ParamName) == u"IsLoadExternalCodecs") {
        ParamValue->vt = VT_BOOL;
        ParamValue->boolVal = loadExternalCodecs_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    return S_FALSE;
}

// Checks the frame against the file's format, copies it into a packet with its rows top first, and
// hands that to the muxer. A frame refused by the checks does not spoil the file; only a failed
// muxer write does.
HRESULT CQivRiffVideoFile::WriteVideo(IUnknown* pVideo)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame = Query<IQivUncompressedVideoFrame>(pVideo);
    if (!format_ || !frame) {
        return format_ ? E_INVALIDARG : E_UNEXPECTED;
    }
    LONG width = 0;
    LONG height = 0;
    LONG space = 0;
    LONG stride = 0;
    BYTE* plane = nullptr;
    BYTE* buffer = nullptr;
    LONG bufferSize = 0;
    // The locals start at zero or null, so a getter that stores nothing leads to a refusal below.
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_ColorSpace(&space);
    frame->get_Stride(0, &stride);
    frame->get_Plane(0, &plane);
    frame->get_Buffer(&buffer);
    frame->get_BufferSize(&bufferSize);
    if (width != width_ || height != height_ || (space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA ||
        !plane) {
        return Fail(E_INVALIDARG, u"The frame is no 32-bit picture of the file's size.");
    }
    const size_t row = static_cast<size_t>(width_) * 4u;
    // Row order is told by the colour space, so a negative stride is refused. Padding after the
    // pixels is allowed.
    if (stride < 0 || static_cast<size_t>(stride) < row) {
        return Fail(E_INVALIDARG, u"The frame's rows are shorter than its width.");
    }
    // The rows must lie inside the frame's own buffer when the plane is in it.
    if (buffer && plane >= buffer && plane < buffer + std::max<LONG>(bufferSize, 0)) {
        const size_t offset = static_cast<size_t>(plane - buffer);
        // The last row needs no padding after it. For 48 x 32 with a stride of 384 this is 384 x
        // 31 + 192 = 12096 bytes.
        const size_t needed = static_cast<size_t>(stride) * static_cast<size_t>(height_ - 1) + row;
        if (offset + needed > static_cast<size_t>(bufferSize)) {
            return Fail(E_INVALIDARG, u"The frame's buffer is smaller than its picture.");
        }
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        return E_OUTOFMEMORY;
    }
    // The packet holds rows without padding, width x 4 bytes each.
    int result = av_new_packet(packet, static_cast<int>(row * static_cast<size_t>(height_)));
    if (result < 0) {
        av_packet_free(&packet);
        return E_OUTOFMEMORY;
    }
    // Rows top first, whichever order the frame keeps them in.
    const bool bottomUp = (space & QivColorSpaceBottomUp) != 0;
    for (LONG y = 0; y < height_; ++y) {
        // For a bottom-up frame of 32 rows, output row 0 is taken from source row 31.
        const LONG sourceRow = bottomUp ? height_ - 1 - y : y;
        std::memcpy(packet->data + static_cast<size_t>(y) * row,
                    plane + static_cast<ptrdiff_t>(sourceRow) * stride, row);
    }
    packet->stream_index = stream_->index;
    packet->flags |= AV_PKT_FLAG_KEY;
    // Time comes from the count of frames written, not from the frame's own time stamp. It is
    // rescaled because writing the header may change the stream's time base.
    packet->pts = av_rescale_q(frames_, AVRational{rateDen_, rateNum_}, stream_->time_base);
    packet->dts = packet->pts;
    packet->duration = av_rescale_q(1, AVRational{rateDen_, rateNum_}, stream_->time_base);
    result = av_interleaved_write_frame(format_, packet);
    // The muxer has taken over the packet's data, whether or not the write succeeded; this frees
    // the packet structure.
    av_packet_free(&packet);
    if (result < 0) {
        // Stays set until the next CreateVideoFile, so later good frames cannot rescue the file.
        writeFailed_ = true;
        return Fail(E_FAIL, u"The frame cannot be written: " + AvError(result));
    }
    // Counted only after a successful write, so refused frames leave no gap in time.
    ++frames_;
    return S_OK;
}

HRESULT CQivRiffVideoFile::put_CompressedVideo(VARIANT_BOOL newVal)
{
    return newVal == VARIANT_FALSE ? S_OK : Fail(E_INVALIDARG, u"The file takes uncompressed pictures only.");
}

// The members change only after every check has passed, so a refused format leaves the earlier one
// in force. Both row orders are accepted, and the order given here is not kept, since WriteVideo
// reads it from each frame.
HRESULT CQivRiffVideoFile::put_videoFormat(IUnknown* newVal)
{
    Com::ComPtr<IQivVideoFormat> format = Query<IQivVideoFormat>(newVal);
    if (!format) {
        return Fail(E_INVALIDARG, u"The video format is no video format object.");
    }
    LONG width = 0;
    LONG height = 0;
    LONG space = 0;
    DOUBLE rate = 0;
    format->get_Width(&width);
    format->get_Height(&height);
    format->get_ColorSpace(&space);
    format->get_FrameRate(&rate);
    if ((space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA) {
        return Fail(E_INVALIDARG, u"The file writes 32-bit pictures only.");
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return Fail(E_INVALIDARG, u"The picture size is out of range.");
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(rate > 0.0) || rate > 1000.0 || !std::isfinite(rate)) {
        return Fail(E_INVALIDARG, u"The frame rate is out of range.");
    }
    // Turns the rate into a fraction, so 29.97002997 becomes 30000/1001 and 25.0 becomes 25/1.
    const AVRational fraction = av_d2q(rate, 1001000);
    // Both parts must be positive because the inverse of the fraction serves as the time base.
    if (fraction.num <= 0 || fraction.den <= 0) {
        return Fail(E_INVALIDARG, u"The frame rate is out of range.");
    }
    width_ = width;
    height_ = height;
    rateNum_ = fraction.num;
    rateDen_ = fraction.den;
    videoFormat_ = Com::ComPtr<IUnknown>(newVal);
    return S_OK;
}

HRESULT CQivRiffVideoFile::get_videoTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 1);
}

// Accepts just the number that the getter reports, as the sound track setter does.
HRESULT CQivRiffVideoFile::put_videoTracksCount(LONG newVal)
{
    return newVal == 1 ? S_OK : Fail(E_INVALIDARG, u"The file has one video track.");
}

HRESULT CQivRiffVideoFile::get_audioTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 0);
}

HRESULT CQivRiffVideoFile::put_audioTracksCount(LONG newVal)
{
    return newVal == 0 ? S_OK : Fail(E_INVALIDARG, u"The file has no sound track.");
}

HRESULT CQivRiffVideoFile::get_availableVideoFormatsCount(LONG* pVal)
{
    return Answer(pVal, static_cast<LONG>(std::size(kFormats)));
}

// Makes a new format object on each call, so the caller may alter it without touching the table.
// Being offered does not mean being writable: put_videoFormat refuses the planar entry at index 0.
HRESULT CQivRiffVideoFile::availableVideoFormat(LONG Index, IUnknown** pVal)
{
    HRESULT hr = CheckOffer(Index, static_cast<LONG>(std::size(kFormats)), pVal);
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<IQivVideoFormat> format;
    hr = CreateObject(CLSID_CQivVideoFormat, format);
    if (FAILED(hr)) {
        return hr;
    }
    const OfferedFormat& f = kFormats[Index];
    // Defaults go in first so that the table's values override them.
    format->SetDefaultProperties();
    format->put_fccHandler(kFourCcDib);
    format->put_ColorSpace(f.colorSpace);
    format->put_Width(f.width);
    format->put_Height(f.height);
    format->put_AspectRatioX(f.aspectX);
    format->put_AspectRatioY(f.aspectY);
    format->put_FrameRate(25.0);
    *pVal = format.Detach();
    return S_OK;
}

HRESULT CQivRiffVideoFile::get_availableAudioFormatsCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 0);
}

// No sound format exists, so any index is refused, with the output cleared if there is one.
HRESULT CQivRiffVideoFile::availableAudioFormat(LONG, IUnknown** pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return E_INVALIDARG;
}
