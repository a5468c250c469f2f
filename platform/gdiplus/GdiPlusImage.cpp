/*
 * Keeps a picture as a QImage plus pixel format, resolution, orientation and lock state in one
 * ImageData, and puts the GDI+ Image and Bitmap calls on top of it. Loading runs from a file or
 * stream through QImageReader into ImageData. Saving looks a CLSID up with CodecOf, and Encode
 * then picks the GIF writer below, WriteTiff or QImageWriter. LockBits hands out pixel memory and
 * UnlockBits carries changes back, so the two must be paired, and RotateFlip refuses to run in
 * between. Constructors leave a failure for GetLastStatus, while calls such as Save and LockBits
 * return their Status.
 */
#include "platform/gdiplus/GdiPlusQt.h"

#include "platform/win/gdi/GdiQt.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Gdiplus {

// Encode compares the Guid of each caller parameter with this value, so its bytes must match the
// constant that GDI+ callers use. The same goes for the format ids below, which callers compare
// with the result of GetRawFormat.
const GUID EncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
const GUID ImageFormatMemoryBMP = {
    0xb96b3caa, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatBMP = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatJPEG = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatPNG = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatGIF = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatTIFF = {0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatIcon = {0xb96b3cb5, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// Format_Invalid is the answer for any pixel format without a case here. The Bitmap constructors,
// Clone and LockBits test for it and refuse the request, so adding a case opens that format to all
// of them.
QImage::Format QtFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat32bppPARGB:
        return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat32bppRGB:
        return QImage::Format_RGB32;
    // GDI+ stores 24-bit pixels with blue in the first byte, which is Qt's BGR888 and not RGB888.
    case PixelFormat24bppRGB:
        return QImage::Format_BGR888;
    case PixelFormat16bppRGB565:
        return QImage::Format_RGB16;
    case PixelFormat16bppRGB555:
        return QImage::Format_RGB555;
    case PixelFormat32bppARGB:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

PixelFormat FormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return PixelFormat32bppPARGB;
    case QImage::Format_RGB32:
        return PixelFormat32bppRGB;
    case QImage::Format_BGR888:
        return PixelFormat24bppRGB;
    case QImage::Format_RGB16:
        return PixelFormat16bppRGB565;
    case QImage::Format_RGB555:
        return PixelFormat16bppRGB555;
    // ARGB32 arrives here too, as does any format without a 1:1 partner, so the answer for an
    // unusual QImage is 32bppARGB and not an error.
    default:
        return PixelFormat32bppARGB;
    }
}

// ---- Codecs --------------------------------------------------------------------------------------

namespace {

struct Codec
{
    CLSID clsid;
    GUID format;
    const char16_t* name;
    const char16_t* description;
    const char16_t* extensions;
    const char16_t* mime;
    const char* qtFormat; // null: our own writer
};

// The ids differ only in the first field: PNG passes 6 and gets 0x557cf406. The numbers used in
// AllCodecs have a gap between 2 and 5, so they are not list positions.
CLSID EncoderClsid(uint32_t n)
{
    return CLSID{0x557cf400u + n, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}

// The table is static because Available and CodecOf hand out pointers into it. Its order is the
// order callers see when they list codecs. Each entry needs a real qtFormat name, since Available
// and Encode build a std::string from it.
const std::vector<Codec>& AllCodecs()
{
    static const std::vector<Codec> codecs = {
        {EncoderClsid(0), ImageFormatBMP, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp",
         "bmp"},
        {EncoderClsid(1), ImageFormatJPEG, u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF",
         u"image/jpeg", "jpeg"},
        {EncoderClsid(2), ImageFormatGIF, u"Built-in GIF Codec", u"GIF", u"*.GIF", u"image/gif", "gif"},
        {EncoderClsid(5), ImageFormatTIFF, u"Built-in TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff",
         "tiff"},
        {EncoderClsid(6), ImageFormatPNG, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png", "png"},
        {EncoderClsid(7), ImageFormatIcon, u"Built-in ICO Codec", u"ICO", u"*.ICO", u"image/x-icon", "ico"},
    };
    return codecs;
}

// The codecs Qt can write (GIF and TIFF always, by our writers) or read.
std::vector<const Codec*> Available(bool encoders)
{
    QList<QByteArray> formats =
        encoders ? QImageWriter::supportedImageFormats() : QImageReader::supportedImageFormats();
    std::vector<const Codec*> out;
    for (const Codec& c : AllCodecs()) {
        // Written by our own encoders whatever Qt's plug-ins offer.
        bool ours = std::string(c.qtFormat) == "gif" || std::string(c.qtFormat) == "tiff";
        bool ico = std::string(c.qtFormat) == "ico";
        if (encoders && ico) {
            continue; // GDI+ has no icon encoder
        }
        // GIF and TIFF pass without asking Qt only when encoders are listed. As decoders they need
        // a Qt plug-in like the rest.
        if ((encoders && ours) || formats.contains(QByteArray(c.qtFormat))) {
            out.push_back(&c);
        }
    }
    return out;
}

// Counts the terminating zero as well: "PNG" takes (3 + 1) * 2 = 8 bytes.
size_t TextBytes(const char16_t* s)
{
    return (std::char_traits<char16_t>::length(s) + 1) * sizeof(char16_t);
}

// Measures the single block that Table fills: all ImageCodecInfo records first, then the four
// strings of each codec. It must add up the same strings that Table copies, or Table would write
// past the size the caller allocated.
Status TableSize(bool encoders, UINT* num, UINT* size)
{
    if (!num || !size) {
        return InvalidParameter;
    }
    auto list = Available(encoders);
    size_t bytes = list.size() * sizeof(ImageCodecInfo);
    for (const Codec* c : list) {
        bytes +=
            TextBytes(c->name) + TextBytes(c->description) + TextBytes(c->extensions) + TextBytes(c->mime);
    }
    *num = static_cast<UINT>(list.size());
    *size = static_cast<UINT>(bytes);
    return Ok;
}

// The caller passes the numbers from TableSize. The count has to match exactly, while the buffer
// may be larger than needed. The string pointers in the records point into the same buffer, so
// they hold only as long as it stays in place.
Status Table(bool encoders, UINT num, UINT size, ImageCodecInfo* out)
{
    UINT needNum = 0, needSize = 0;
    TableSize(encoders, &needNum, &needSize);
    if (!out || num != needNum || size < needSize) {
        return InvalidParameter;
    }
    auto list = Available(encoders);
    // Text starts right behind the last record.
    auto* text =
        reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(out) + list.size() * sizeof(ImageCodecInfo));
    // Copies one string with its terminator, moves the write position past it and returns where
    // the copy starts.
    auto put = [&](const char16_t* s) {
        size_t n = std::char_traits<char16_t>::length(s) + 1;
        std::memcpy(text, s, n * sizeof(char16_t));
        const char16_t* start = text;
        text += n;
        return start;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        ImageCodecInfo& info = out[i];
        info = ImageCodecInfo{};
        info.Clsid = list[i]->clsid;
        info.FormatID = list[i]->format;
        info.CodecName = put(list[i]->name);
        info.DllName = nullptr;
        info.FormatDescription = put(list[i]->description);
        info.FilenameExtension = put(list[i]->extensions);
        info.MimeType = put(list[i]->mime);
        info.Flags = encoders ? 0x00010001u : 0x00010002u; // built in, encoder / decoder
        info.Version = 1;
    }
    return Ok;
}

// Searches the encoders only. The icon codec's id therefore gives null, as does the id of a format
// Qt cannot write here. The pointer stays valid after the temporary list is gone, because it
// points into the static table.
const Codec* CodecOf(const CLSID* clsid)
{
    if (!clsid) {
        return nullptr;
    }
    for (const Codec* c : Available(true)) {
        if (c->clsid == *clsid) {
            return c;
        }
    }
    return nullptr;
}

GUID RawFormatOf(const QByteArray& qtFormat)
{
    for (const Codec& c : AllCodecs()) {
        // Qt may name the same format "jpg" or "jpeg", while the table holds only "jpeg".
        if (qtFormat == c.qtFormat || (qtFormat == "jpg" && std::string(c.qtFormat) == "jpeg")) {
            return c.format;
        }
    }
    return ImageFormatMemoryBMP;
}

// EXIF orientation of Qt's transformation of a JPEG file.
int ExifOrientation(QImageIOHandler::Transformations t)
{
    switch (t) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 0;
    }
}

// Shared end of the file and stream paths. The ImageData is touched only after the pixels were
// read, so a failed load leaves it as it was.
bool Load(QImageReader& reader, ImageData& d)
{
    // Pixels stay as stored and the orientation is reported as a property instead. With the
    // transformation applied here, a caller that obeys the property would turn the picture twice.
    reader.setAutoTransform(false);
    // Asked before the read, while the device still stands at the start of the picture.
    QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    d.rawFormat = RawFormatOf(format);
    if (format == "jpeg" || format == "jpg") {
        d.orientation = ExifOrientation(reader.transformation());
    }
    // Qt counts dots per metre, and one inch is 0.0254 m: 3780 dots per metre become 96.012 dpi. A
    // file without a resolution keeps the value ImageData started with.
    if (image.dotsPerMeterX() > 0) {
        d.dpiX = image.dotsPerMeterX() * 0.0254;
    }
    if (image.dotsPerMeterY() > 0) {
        d.dpiY = image.dotsPerMeterY() * 0.0254;
    }
    // Indexed and grey pictures are kept as 32-bit ARGB, pictures without alpha as 24-bit.
    if (image.hasAlphaChannel()) {
        // The QImage format and the stored GDI+ format have to change together: LockBits looks at
        // the first, GetPixelFormat and Clone at the second.
        d.image = image.convertToFormat(QImage::Format_ARGB32);
        d.format = PixelFormat32bppARGB;
    } else {
        d.image = image.convertToFormat(QImage::Format_BGR888);
        d.format = PixelFormat24bppRGB;
    }
    return true;
}

bool Load(const WCHAR* filename, ImageData& d)
{
    if (!filename) {
        return false;
    }
    QImageReader reader(QString::fromUtf16(filename));
    return Load(reader, d);
}

// A picture read from a stream's position to its end. The stream is read whole at once: the
// bitmap needs no reference to it afterwards.
bool Load(IStream* stream, ImageData& d)
{
    if (!stream) {
        return false;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(buffer, sizeof buffer, &got);
        if (FAILED(hr)) {
            return false;
        }
        bytes.append(buffer, static_cast<qsizetype>(got));
        // A read that does not fill the buffer counts as the end of the stream. A picture of
        // exactly 65536 bytes takes a second read, which returns 0 bytes and ends the loop.
        if (got < sizeof buffer) {
            break;
        }
    }
    // The buffer reads from bytes without owning it, so bytes has to outlive both the device and
    // the reader.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    return Load(reader, d);
}

} // namespace

Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    return TableSize(true, numEncoders, size);
}
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    return Table(true, numEncoders, size, encoders);
}
Status GetImageDecodersSize(UINT* numDecoders, UINT* size)
{
    return TableSize(false, numDecoders, size);
}
Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders)
{
    return Table(false, numDecoders, size, decoders);
}

// Returns the position in the encoder list, or -1 when nothing matches. The comparison is exact,
// so "image/PNG" is not found. With BMP, JPEG and PNG all writable by Qt, "image/png" gives 4. A
// null clsid is allowed when only the position is wanted.
int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid)
{
    if (!mimeType) {
        return -1;
    }
    UINT num = 0, size = 0;
    GetImageEncodersSize(&num, &size);
    if (size == 0) {
        return -1;
    }
    // Holds records and strings together. The id is copied out before the buffer goes away, so
    // nothing returned points into it.
    std::vector<BYTE> buffer(size);
    auto* info = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    GetImageEncoders(num, size, info);
    for (UINT i = 0; i < num; ++i) {
        if (std::u16string_view(info[i].MimeType) == std::u16string_view(mimeType)) {
            if (clsid) {
                *clsid = info[i].Clsid;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Image attributes ----------------------------------------------------------------------------

ImageAttributes* ImageAttributes::Clone() const
{
    auto* a = new ImageAttributes;
    a->hasKey = hasKey;
    a->keyLow = keyLow;
    a->keyHigh = keyHigh;
    a->hasMatrix = hasMatrix;
    a->matrix = matrix;
    a->wrap = wrap;
    return a;
}

// The adjust type is ignored here and in the calls below: one key and one matrix serve all kinds
// of drawing. Setting a key again replaces the earlier range.
Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType)
{
    hasKey = true;
    keyLow = colorLow;
    keyHigh = colorHigh;
    return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType)
{
    // Only the flag is cleared. The old range stays in keyLow and keyHigh, so they mean something
    // only while hasKey is set.
    hasKey = false;
    return Ok;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags, ColorAdjustType)
{
    if (!colorMatrix) {
        return InvalidParameter;
    }
    hasMatrix = true;
    // Stored by value, so the caller's matrix may go away after the call.
    matrix = *colorMatrix;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType)
{
    hasMatrix = false;
    return Ok;
}

// The colour and the clamp flag are not kept. Only the mode reaches the drawing code.
Status ImageAttributes::SetWrapMode(WrapMode mode, const Color&, BOOL)
{
    wrap = mode;
    return Ok;
}

// ---- Image ---------------------------------------------------------------------------------------

Image::Image() : data_(new ImageData) {}

// The object exists even when loading fails; the picture is then null and the reason waits in
// lastStatus_. A file that exists but cannot be read gives UnknownImageFormat, and a null name
// counts as FileNotFound.
Image::Image(const WCHAR* filename, BOOL) : data_(new ImageData)
{
    if (!Load(filename, *data_)) {
        lastStatus_ =
            filename && QFile::exists(QString::fromUtf16(filename)) ? UnknownImageFormat : FileNotFound;
    }
}

Image::Image(IStream* stream, BOOL) : data_(new ImageData)
{
    if (!Load(stream, *data_)) {
        lastStatus_ = stream ? UnknownImageFormat : InvalidParameter;
    }
}

Image::~Image() = default;

// The result is really a Bitmap. Unlike the constructor, this gives null when nothing could be
// loaded, so there is no object left to ask for a status.
Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromStream(stream, useEmbeddedColorManagement);
}

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromFile(filename, useEmbeddedColorManagement);
}

Image* Image::Clone() const
{
    // The 1 x 1 picture is a placeholder that the next lines replace.
    auto* b = new Bitmap(1, 1);
    *b->Data() = *data_;
    // The assignment above shares the pixels. copy() gives the clone its own, which matters when
    // the source lies over memory owned by the caller.
    b->Data()->image = data_->image.copy();
    // A lock belongs to the source object. Without this reset a clone made during a lock would
    // count as locked, with no one to unlock it.
    b->Data()->lock = LockState{};
    return b;
}

// A null picture has width 0 and height 0, so a failed load reports an empty size here.
UINT Image::GetWidth() const
{
    return static_cast<UINT>(std::max(0, data_->image.width()));
}
UINT Image::GetHeight() const
{
    return static_cast<UINT>(std::max(0, data_->image.height()));
}

// Gives the size in pixels, whatever the resolution is.
Status Image::GetPhysicalDimension(SizeF* size) const
{
    if (!size) {
        return InvalidParameter;
    }
    *size = SizeF(static_cast<REAL>(GetWidth()), static_cast<REAL>(GetHeight()));
    return Ok;
}

Status Image::GetBounds(RectF* srcRect, Unit* srcUnit) const
{
    if (!srcRect || !srcUnit) {
        return InvalidParameter;
    }
    *srcRect = RectF(0, 0, static_cast<REAL>(GetWidth()), static_cast<REAL>(GetHeight()));
    *srcUnit = UnitPixel;
    return Ok;
}

PixelFormat Image::GetPixelFormat() const
{
    return data_->format;
}

Status Image::GetRawFormat(GUID* format) const
{
    if (!format) {
        return InvalidParameter;
    }
    *format = data_->rawFormat;
    return Ok;
}

REAL Image::GetHorizontalResolution() const
{
    return static_cast<REAL>(data_->dpiX);
}
REAL Image::GetVerticalResolution() const
{
    return static_cast<REAL>(data_->dpiY);
}
UINT Image::GetFlags() const
{
    // Depends on the pixel format alone: a fully opaque ARGB32 picture still reports alpha.
    return data_->image.hasAlphaChannel() ? 0x2u : 0u;
}

// Reading the status resets it, so a second call returns Ok. Keep the first answer if it is needed
// twice.
Status Image::GetLastStatus() const
{
    Status s = lastStatus_;
    lastStatus_ = Ok;
    return s;
}

// The low two bits of the type are quarter turns clockwise, and values from 4 up add a left-right
// mirror after the turn. Type 5 turns by 90 degrees and mirrors; type 6 turns by 180 and mirrors,
// which equals a plain top-bottom flip.
Status Image::RotateFlip(RotateFlipType type)
{
    // A direct lock has given out a pointer into the pixels that are about to be replaced.
    if (data_->lock.active) {
        return WrongState;
    }
    int turns = static_cast<int>(type) & 3;
    bool flipX = static_cast<int>(type) >= 4;
    QImage result = data_->image;
    if (turns) {
        result = result.transformed(QTransform().rotate(90.0 * turns));
    }
    if (flipX) {
        result = result.mirrored(true, false);
    }
    // Always a private copy: a bitmap over the caller's memory lets go of it here.
    data_->image = result.constBits() == data_->image.constBits() ? result.copy() : result;
    data_->image.detach();
    return Ok;
}

namespace {

// Encodes the picture with the codec into the device.
Status Encode(const ImageData& data, QIODevice& device, const CLSID* clsidEncoder,
              const EncoderParameters* encoderParams)
{
    const Codec* codec = CodecOf(clsidEncoder);
    if (!codec) {
        return FileNotFound;
    }
    if (data.image.isNull()) {
        return InvalidParameter;
    }
    QImage image = data.image;
    // WriteGif reads colours and alpha pixel by pixel, so it gets plain ARGB32 whatever the source
    // format was.
    if (std::string(codec->qtFormat) == "gif") {
        return WriteGif(image.convertToFormat(QImage::Format_ARGB32), device) ? Ok : Win32Error;
    }
    if (std::string(codec->qtFormat) == "tiff") {
        if (image.format() == QImage::Format_ARGB32_Premultiplied) {
            image = image.convertToFormat(QImage::Format_ARGB32);
        }
        return WriteTiff(image, device) ? Ok : Win32Error;
    }
    // -1 leaves the choice to Qt. JPEG starts at 75, and a caller's parameter below can replace
    // it.
    int quality = -1;
    if (std::string(codec->qtFormat) == "jpeg") {
        quality = 75;
        // JPEG has no alpha: colours are written as they are.
        image = image.convertToFormat(QImage::Format_RGB888);
    } else if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    // Every entry is looked at, so the last valid quality wins. The range check also applies to
    // BMP and PNG, where the value is otherwise unused. GIF and TIFF returned earlier and never
    // reach it.
    if (encoderParams) {
        for (UINT i = 0; i < encoderParams->Count; ++i) {
            const EncoderParameter& p = encoderParams->Parameter[i];
            if (p.Guid == EncoderQuality && p.Value && p.NumberOfValues >= 1 &&
                p.Type == EncoderParameterValueTypeLong) {
                quality = static_cast<int>(*static_cast<const ULONG*>(p.Value));
                if (quality < 0 || quality > 100) {
                    return InvalidParameter;
                }
            }
        }
    }
    QImageWriter writer(&device, codec->qtFormat);
    if (quality >= 0 && std::string(codec->qtFormat) == "jpeg") {
        writer.setQuality(quality);
    }
    return writer.write(image) ? Ok : Win32Error;
}

} // namespace

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    if (!filename || !clsidEncoder) {
        return InvalidParameter;
    }
    // The encoder and the picture are checked before the file is opened, because Truncate would
    // already have emptied an existing file.
    if (!CodecOf(clsidEncoder)) {
        return FileNotFound;
    }
    if (data_->image.isNull()) {
        return InvalidParameter;
    }
    QFile file(QString::fromUtf16(filename));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Win32Error;
    }
    return Encode(*data_, file, clsidEncoder, encoderParams);
}

// Encodes into memory first and then copies to the stream, so a failed encoding leaves the stream
// untouched.
Status Image::Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    if (!stream || !clsidEncoder) {
        return InvalidParameter;
    }
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    const Status status = Encode(*data_, device, clsidEncoder, encoderParams);
    if (status != Ok) {
        return status;
    }
    // Written at the stream's position; a short write is a failure, not a shorter picture.
    qsizetype at = 0;
    while (at < bytes.size()) {
        // At most 1 MiB goes out per call: 2,500,000 bytes are sent as 1,048,576, 1,048,576 and
        // 402,848. A failure in a later piece leaves the earlier ones in the stream.
        const ULONG n = static_cast<ULONG>(std::min<qsizetype>(bytes.size() - at, 1 << 20));
        ULONG written = 0;
        if (FAILED(stream->Write(bytes.constData() + at, n, &written)) || written != n) {
            return Win32Error;
        }
        at += n;
    }
    return Ok;
}

// The picture is stretched to the requested size without keeping its proportions. The caller owns
// the result, and a null picture gives null.
Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, void*, void*)
{
    if (data_->image.isNull()) {
        return nullptr;
    }
    // One zero is enough to replace both sides: 200 x 0 becomes 120 x 120.
    if (thumbWidth == 0 || thumbHeight == 0) {
        thumbWidth = thumbHeight = 120;
    }
    auto* b = new Bitmap(static_cast<INT>(thumbWidth), static_cast<INT>(thumbHeight), PixelFormat32bppARGB);
    b->Data()->image = data_->image.convertToFormat(QImage::Format_ARGB32)
                           .scaled(static_cast<int>(thumbWidth), static_cast<int>(thumbHeight),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return b;
}

// Orientation is the single property supported, so the count is 0 or 1.
UINT Image::GetPropertyCount() const
{
    return data_->orientation ? 1 : 0;
}

Status Image::GetPropertyIdList(UINT numOfProperty, PROPID* list) const
{
    // The count must equal GetPropertyCount. A null list is accepted only when there is nothing to
    // write.
    if (numOfProperty != GetPropertyCount() || (numOfProperty && !list)) {
        return InvalidParameter;
    }
    if (numOfProperty) {
        list[0] = PropertyTagOrientation;
    }
    return Ok;
}

// Room for the record plus the two-byte value behind it. Zero means that the property is absent.
UINT Image::GetPropertyItemSize(PROPID propId) const
{
    return propId == PropertyTagOrientation && data_->orientation ? sizeof(PropertyItem) + sizeof(WORD) : 0;
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) const
{
    if (propId != PropertyTagOrientation || !data_->orientation) {
        return PropertyNotFound;
    }
    if (!buffer || propSize < sizeof(PropertyItem) + sizeof(WORD)) {
        return InvalidParameter;
    }
    // The value lies directly behind the record in the caller's buffer and buffer->value points at
    // it. Copying just the record elsewhere leaves that pointer aimed at the old buffer.
    auto* value = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem));
    *value = static_cast<WORD>(data_->orientation);
    buffer->id = PropertyTagOrientation;
    buffer->length = sizeof(WORD);
    buffer->type = PropertyTagTypeShort;
    buffer->value = value;
    return Ok;
}

// ---- Bitmap --------------------------------------------------------------------------------------

Bitmap::Bitmap() = default;

// A size of zero or less or an unsupported format leaves a null picture with InvalidParameter, and
// a failed allocation gives OutOfMemory.
Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    QImage::Format q = QtFormat(format);
    if (width <= 0 || height <= 0 || q == QImage::Format_Invalid) {
        lastStatus_ = InvalidParameter;
        return;
    }
    data_->image = QImage(width, height, q);
    if (data_->image.isNull()) {
        lastStatus_ = OutOfMemory;
        return;
    }
    // QImage does not clear new memory. Zero is transparent black in formats with alpha and black
    // in the others.
    data_->image.fill(0);
    data_->format = format;
    data_->rawFormat = ImageFormatMemoryBMP;
}

// Works in one of three ways: without scan0 it makes a cleared picture of its own, with a usable
// stride it lies over the caller's memory, and otherwise it copies the rows.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0)
{
    QImage::Format q = QtFormat(format);
    if (width <= 0 || height <= 0 || q == QImage::Format_Invalid) {
        lastStatus_ = InvalidParameter;
        return;
    }
    data_->format = format;
    data_->rawFormat = ImageFormatMemoryBMP;
    if (!scan0) {
        data_->image = QImage(width, height, q);
        data_->image.fill(0);
        return;
    }
    // Bytes of real pixels in a row: 3 pixels of 24 bits take 9. A stride of 12 is then used in
    // place, 9 or -12 leads to a copy, and 8 is refused.
    const int rowBytes = width * static_cast<int>(GetPixelFormatSize(format)) / 8;
    if (stride > 0 && stride % 4 == 0 && stride >= rowBytes) {
        // No pixels are copied, so the caller's memory must stay valid as long as this picture
        // uses it, and drawing into either one changes the other.
        data_->image = QImage(scan0, width, height, stride, q);
        return;
    }
    if (std::abs(stride) < rowBytes) {
        lastStatus_ = InvalidParameter;
        return;
    }
    data_->image = QImage(width, height, q);
    // scan0 is the top row even when the stride is negative. With -12, row 1 lies 12 bytes before
    // scan0, hence the signed offset.
    for (int y = 0; y < height; ++y) {
        std::memcpy(data_->image.scanLine(y), scan0 + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(rowBytes));
    }
}

Bitmap::Bitmap(INT width, INT height, Graphics*) : Bitmap(width, height, PixelFormat32bppPARGB) {}

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    if (!Load(filename, *data_)) {
        lastStatus_ =
            filename && QFile::exists(QString::fromUtf16(filename)) ? UnknownImageFormat : FileNotFound;
    }
}

Bitmap::Bitmap(HBITMAP hbm, HPALETTE)
{
    QImage raw = Gdi::PictureOf(hbm);
    if (raw.isNull()) {
        lastStatus_ = InvalidParameter;
        return;
    }
    if (Gdi::BitsPerPixel(hbm) == 24) {
        data_->image = raw.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_BGR888);
        data_->format = PixelFormat24bppRGB;
    } else {
        // Marks every pixel opaque, whatever its top byte held, before the conversion. The loop
        // treats a row as 32-bit values, so PictureOf has to deliver 32-bit pixels for bitmaps
        // that are not 24-bit.
        for (int y = 0; y < raw.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(raw.scanLine(y));
            for (int x = 0; x < raw.width(); ++x) {
                line[x] |= 0xFF000000u;
            }
        }
        data_->image = raw.convertToFormat(QImage::Format_RGB32);
        data_->format = PixelFormat32bppRGB;
    }
    data_->rawFormat = ImageFormatMemoryBMP;
}

Bitmap::Bitmap(IStream* stream, BOOL)
{
    if (!Load(stream, *data_)) {
        lastStatus_ = stream ? UnknownImageFormat : InvalidParameter;
    }
}

Bitmap::~Bitmap() = default;

// Tests the picture and not the status, because reading the status would clear it. On failure the
// object is deleted and null returned.
Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    auto* b = new Bitmap(stream, useEmbeddedColorManagement);
    if (b->data_->image.isNull()) {
        delete b;
        return nullptr;
    }
    return b;
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    auto* b = new Bitmap(filename, useEmbeddedColorManagement);
    if (b->data_->image.isNull()) {
        delete b;
        return nullptr;
    }
    return b;
}

// Returns an object even for a bad handle, unlike FromFile and FromStream, so the caller has to
// check its status.
Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal)
{
    return new Bitmap(hbm, hpal);
}

Image* Bitmap::Clone() const
{
    return Image::Clone();
}

// Cuts out a rectangle into a new bitmap with its own pixels. PixelFormatDontCare keeps the
// current format. The result is null when the rectangle reaches outside the picture or the format
// is unsupported. The caller owns the bitmap.
Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const
{
    QRect r(rect.X, rect.Y, rect.Width, rect.Height);
    QImage::Format q = QtFormat(format == PixelFormatDontCare ? data_->format : format);
    if (!QRect(QPoint(0, 0), data_->image.size()).contains(r) || q == QImage::Format_Invalid) {
        return nullptr;
    }
    auto* b = new Bitmap(rect.Width, rect.Height, format == PixelFormatDontCare ? data_->format : format);
    b->data_->image = data_->image.copy(r).convertToFormat(q);
    return b;
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const
{
    return Clone(Rect(x, y, width, height), format);
}

Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) const
{
    // The casts drop the fraction: 10.9 becomes 10 for positions and sizes alike.
    return Clone(Rect(static_cast<INT>(rect.X), static_cast<INT>(rect.Y), static_cast<INT>(rect.Width),
                      static_cast<INT>(rect.Height)),
                 format);
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn)
{
    if (!hbmReturn || data_->image.isNull()) {
        return InvalidParameter;
    }
    // Transparent parts show the background colour, since the picture is painted over a surface
    // already filled with it.
    QImage composed(data_->image.size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(ToQColor(colorBackground));
    {
        // The inner block ends the painter before composed is handed on.
        QPainter p(&composed);
        p.drawImage(0, 0, data_->image);
    }
    *hbmReturn = Gdi::BitmapFromImage(composed);
    return *hbmReturn ? Ok : OutOfMemory;
}

// Gives access in one of three ways: straight into the picture when the format matches, through a
// converted copy held in the lock, or through a buffer supplied by the caller. One lock at a time
// is allowed, and the rectangle must lie wholly inside the picture.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* locked)
{
    if (!locked || data_->image.isNull()) {
        return InvalidParameter;
    }
    LockState& lock = data_->lock;
    if (lock.active) {
        return WrongState;
    }
    QRect r =
        rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : QRect(QPoint(0, 0), data_->image.size());
    QImage::Format q = QtFormat(format);
    if (r.isEmpty() || !QRect(QPoint(0, 0), data_->image.size()).contains(r) || q == QImage::Format_Invalid ||
        !(flags & (ImageLockModeRead | ImageLockModeWrite))) {
        return InvalidParameter;
    }
    // Nothing counts as locked until active is set at the end, so an early return below does not
    // block the next attempt.
    lock = LockState{};
    lock.rect = r;
    lock.flags = flags;
    const bool user = (flags & ImageLockModeUserInputBuf) != 0;
    if (user && !locked->Scan0) {
        return InvalidParameter;
    }
    const int bytesPerPixel = static_cast<int>(GetPixelFormatSize(format)) / 8;
    // The pointer leads into the picture itself, so changes land at once. The stride is that of
    // the whole picture, not of the rectangle: in a 32-bit picture 10 pixels wide, a lock at (2,
    // 1) gets stride 40 and starts 40 + 8 bytes in.
    if (!user && q == data_->image.format()) {
        lock.direct = true;
        locked->Scan0 = data_->image.scanLine(r.top()) + r.left() * bytesPerPixel;
        locked->Stride = static_cast<INT>(data_->image.bytesPerLine());
    } else {
        // Holds just the rectangle in the requested format. UnlockBits uses it again as the
        // intermediate step on the way back.
        lock.buffer = data_->image.copy(r).convertToFormat(q);
        if (user) {
            // The caller sets Scan0 and Stride beforehand. For a write lock the memory must stay
            // valid until UnlockBits, which reads it.
            lock.userBuffer = locked->Scan0;
            lock.userStride = locked->Stride;
            // Without the read flag the caller's buffer is left as it is. UnlockBits still takes
            // over the full rectangle, so a write-only user has to fill all of it.
            if (flags & ImageLockModeRead) {
                for (int y = 0; y < r.height(); ++y) {
                    std::memcpy(static_cast<BYTE*>(lock.userBuffer) +
                                    static_cast<ptrdiff_t>(y) * lock.userStride,
                                lock.buffer.constScanLine(y), static_cast<size_t>(r.width() * bytesPerPixel));
                }
            }
        } else {
            locked->Scan0 = lock.buffer.bits();
            locked->Stride = static_cast<INT>(lock.buffer.bytesPerLine());
        }
    }
    locked->Width = static_cast<UINT>(r.width());
    locked->Height = static_cast<UINT>(r.height());
    locked->PixelFormat = format;
    locked->Reserved = 0;
    lock.active = true;
    return Ok;
}

// Works from the stored lock state; the argument is only tested for null. A direct lock has
// nothing to copy, and without the write flag changes made in a copy are dropped.
Status Bitmap::UnlockBits(BitmapData* locked)
{
    LockState& lock = data_->lock;
    if (!locked || !lock.active) {
        return WrongState;
    }
    if (!lock.direct && (lock.flags & ImageLockModeWrite)) {
        const int bytesPerPixel = lock.buffer.depth() / 8;
        // The caller's rows go into the lock's buffer first, because the conversion below needs a
        // QImage in the locked format.
        if (lock.userBuffer) {
            for (int y = 0; y < lock.rect.height(); ++y) {
                std::memcpy(lock.buffer.scanLine(y),
                            static_cast<const BYTE*>(lock.userBuffer) +
                                static_cast<ptrdiff_t>(y) * lock.userStride,
                            static_cast<size_t>(lock.rect.width() * bytesPerPixel));
            }
        }
        // The picture keeps its own format. A row of 5 pixels locked as 24-bit comes back as 15
        // bytes and is stored as 20 in a 32-bit picture; alpha written to a picture without it is
        // lost.
        QImage back = lock.buffer.convertToFormat(data_->image.format());
        const int targetBytes = data_->image.depth() / 8;
        for (int y = 0; y < back.height(); ++y) {
            std::memcpy(data_->image.scanLine(lock.rect.top() + y) + lock.rect.left() * targetBytes,
                        back.constScanLine(y), static_cast<size_t>(back.width() * targetBytes));
        }
    }
    lock = LockState{};
    return Ok;
}

// pixelColor gives plain colour values even when the picture stores them multiplied by alpha.
// valid() rejects positions outside the picture and also a null picture.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    if (!color || !data_->image.valid(x, y)) {
        return InvalidParameter;
    }
    QColor c = data_->image.pixelColor(x, y);
    *color = Color(static_cast<BYTE>(c.alpha()), static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
                   static_cast<BYTE>(c.blue()));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!data_->image.valid(x, y)) {
        return InvalidParameter;
    }
    data_->image.setPixelColor(x, y, ToQColor(color));
    return Ok;
}

Status Bitmap::SetResolution(REAL xdpi, REAL ydpi)
{
    if (xdpi <= 0 || ydpi <= 0) {
        return InvalidParameter;
    }
    // The getters return exactly these numbers. The QImage gets a rounded copy for the writers: 96
    // dpi is 3779.5 and becomes 3780 dots per metre.
    data_->dpiX = xdpi;
    data_->dpiY = ydpi;
    data_->image.setDotsPerMeterX(static_cast<int>(xdpi / 0.0254 + 0.5));
    data_->image.setDotsPerMeterY(static_cast<int>(ydpi / 0.0254 + 0.5));
    return Ok;
}

// ---- GIF writer ----------------------------------------------------------------------------------

namespace {

// Packs codes of varying width into bytes, lowest bit first, and splits them into GIF data blocks.
// Put takes the codes in order, and Finish must follow once at the end, or the last bits and the
// unfilled block never reach the output.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(unsigned code, int bits)
    {
        // Code 256 in 9 bits writes the byte 0x00 and keeps one bit, value 1. Code 5 in 9 bits
        // then gives 1 | 5 << 1 = 11, so 0x0B is written and two bits remain. At most 7 bits wait
        // here, so 12 more fit easily.
        acc_ |= static_cast<uint32_t>(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            Byte(static_cast<uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void Finish()
    {
        if (count_ > 0) {
            Byte(static_cast<uint8_t>(acc_ & 0xFF));
        }
        Flush();
        out_.push_back(0); // block terminator
    }

private:
    void Byte(uint8_t b)
    {
        block_.push_back(b);
        // The length in front of a block is a single byte, so 255 is the most it can hold.
        if (block_.size() == 255) {
            Flush();
        }
    }
    void Flush()
    {
        // An empty block must not be written: its length of 0 would be taken as the terminator.
        if (!block_.empty()) {
            out_.push_back(static_cast<uint8_t>(block_.size()));
            out_.insert(out_.end(), block_.begin(), block_.end());
            block_.clear();
        }
    }
    std::vector<uint8_t>& out_;
    std::vector<uint8_t> block_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// LZW with 8-bit pixels; the table restarts when it is full.
void Compress(const std::vector<uint8_t>& pixels, std::vector<uint8_t>& out)
{
    const int minCode = 8;
    const unsigned clear = 1u << minCode, end = clear + 1;
    out.push_back(minCode);
    BitWriter w(out);
    std::map<std::pair<unsigned, uint8_t>, unsigned> table;
    unsigned next = end + 1;
    int bits = minCode + 1;
    w.Put(clear, bits);
    if (pixels.empty()) {
        w.Put(end, bits);
        w.Finish();
        return;
    }
    unsigned prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        uint8_t c = pixels[i];
        auto it = table.find({prefix, c});
        // The string so far is known, so it grows by this pixel and nothing is written yet.
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        w.Put(prefix, bits);
        if (next < 4096) {
            table[{prefix, c}] = next++;
            // A decoder adds each entry one code later than this loop does, so the width grows
            // only after code 512 has been given out, not 511. Growing earlier would make the two
            // disagree on where the next code begins. Twelve bits is the limit.
            if (next > (1u << bits) && bits < 12) {
                ++bits;
            }
        } else {
            // All 4096 codes are used. The clear code is still sent at the old width, and both
            // sides then start again with 9 bits.
            w.Put(clear, bits);
            table.clear();
            next = end + 1;
            bits = minCode + 1;
        }
        // The pixel that did not fit the string begins the next one.
        prefix = c;
    }
    w.Put(prefix, bits);
    w.Put(end, bits);
    w.Finish();
}

} // namespace

bool WriteGif(const QImage& image, QIODevice& device)
{
    const int w = image.width(), h = image.height();
    // GIF stores the width and height in 16 bits each.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        return false;
    }
    // Exact palette when the picture has at most 255 colours, else a 6 x 7 x 6 colour cube; index
    // 255 is transparent (alpha below 128).
    std::map<QRgb, uint8_t> exact;
    bool fits = true, transparent = false;
    for (int y = 0; y < h && fits; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128) {
                transparent = true;
                continue;
            }
            // Alpha is removed from the key, so the same colour at alpha 200 and 255 takes one
            // palette entry.
            QRgb rgb = p & 0xFFFFFF;
            if (!exact.count(rgb)) {
                // The 256th different colour ends the search, since only indices 0 to 254 are free
                // for colours.
                if (exact.size() >= 255) {
                    fits = false;
                    break;
                }
                uint8_t index = static_cast<uint8_t>(exact.size());
                exact[rgb] = index;
            }
        }
    }
    std::vector<QRgb> palette(256, 0);
    if (fits) {
        for (auto& [rgb, index] : exact) {
            palette[index] = rgb;
        }
    } else {
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 7; ++g) {
                for (int b = 0; b < 6; ++b) {
                    // The cube fills entries 0 to 251, because (5 * 7 + 6) * 6 + 5 = 251, and so
                    // stays clear of index 255. Green gets seven steps, red and blue six.
                    palette[static_cast<size_t>((r * 7 + g) * 6 + b)] = qRgb(r * 51, g * 255 / 6, b * 51);
                }
            }
        }
    }
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb p = image.pixel(x, y);
            uint8_t index;
            if (qAlpha(p) < 128) {
                index = 255;
            } else if (fits) {
                // The scan above ran to its end when fits is set, so the colour is always found
                // and no entry is added here.
                index = exact[p & 0xFFFFFF];
            } else {
                // Adding 127 rounds to the nearest step. Grey 128 gives r, g and b = 3, so index
                // (3 * 7 + 3) * 6 + 3 = 147, which is the colour 153, 127, 153.
                int r = (qRed(p) * 5 + 127) / 255, g = (qGreen(p) * 6 + 127) / 255,
                    b = (qBlue(p) * 5 + 127) / 255;
                index = static_cast<uint8_t>((r * 7 + g) * 6 + b);
            }
            indices[static_cast<size_t>(y) * w + x] = index;
        }
    }
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    // Low byte first: 300 is written as 0x2C, 0x01. The size check at the top keeps the high part
    // within one byte.
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(w);
    put16(h);
    out.push_back(0xF7); // global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    // All 256 entries are written, used or not, because the header announced a table of that size.
    for (QRgb c : palette) {
        out.push_back(static_cast<uint8_t>(qRed(c)));
        out.push_back(static_cast<uint8_t>(qGreen(c)));
        out.push_back(static_cast<uint8_t>(qBlue(c)));
    }
    if (transparent) {
        const uint8_t gce[] = {0x21, 0xF9, 4, 0x01, 0, 0, 255, 0};
        out.insert(out.end(), gce, gce + sizeof gce);
    }
    // One image placed at 0, 0 and covering the whole area. The zero after its size means no
    // colour table of its own and rows in normal order.
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    out.push_back(0);
    Compress(indices, out);
    out.push_back(0x3B);
    // The file was built in memory and goes out in one write; fewer bytes accepted than offered
    // count as failure.
    return device.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size())) ==
           static_cast<qint64>(out.size());
}

} // namespace Gdiplus
