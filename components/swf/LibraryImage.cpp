/*
 * Turns a picture file into an image definition for the movie and reports its size in pixels. The
 * extension picks the way: JPEG bytes are passed on unchanged, while a PNG first gives up its
 * alpha bytes and is then saved as a JPEG through a scratch file that is read back. Both ways take
 * the size from the JPEG bytes themselves. A file that cannot be read, decoded or saved gives
 * null; an alpha plane that cannot be packed is just left empty.
 */
#include "components/swf/LibraryImage.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Core::Reelmint {

namespace {

bool EndsWithNoCase(const std::u16string& text, const std::u16string& end)
{
    return text.size() >= end.size() &&
           Platform::EqualNoCase(std::u16string_view(text).substr(text.size() - end.size()), end);
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    // Each step runs only if the one before succeeded, and the file is closed in either case. A
    // size of 0 counts as a failure.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok;
}

// The answer points into storage, which must stay alive and unchanged while the encoder is in use.
const CLSID* JpegEncoder(std::vector<uint8_t>& storage)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) {
        return nullptr;
    }
    // The size is in bytes and exceeds that of the structures alone, as the strings they point to
    // lie in the same block.
    storage.resize(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) {
        return nullptr;
    }
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::u16string(codecs[i].MimeType) == u"image/jpeg") {
            return &codecs[i].Clsid;
        }
    }
    return nullptr;
}

std::unique_ptr<transform::FSDefineBitsJPEG3> LoadPng(int identifier, const std::u16string& path, int& width,
                                                      int& height)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.c_str()));
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    UINT w = bitmap->GetWidth();
    UINT h = bitmap->GetHeight();
    Gdiplus::Rect rect(0, 0, static_cast<INT>(w), static_cast<INT>(h));
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (UINT x = 0; x < w; ++x) {
            // A 32bppARGB pixel lies in memory as blue, green, red, alpha, hence byte 3.
            plane[static_cast<size_t>(y) * w + x] = row[x * 4 + 3];
        }
    }
    if (bitmap->UnlockBits(&data) != Gdiplus::Ok) {
        return nullptr;
    }
    std::vector<uint8_t> alpha(compressBound(static_cast<uLong>(plane.size())));
    uLongf packed = static_cast<uLongf>(alpha.size());
    if (compress2(alpha.data(), &packed, plane.data(), static_cast<uLong>(plane.size()),
                  Z_DEFAULT_COMPRESSION) == Z_OK) {
        alpha.resize(packed);
    } else {
        alpha.clear();
    }

    std::vector<uint8_t> codecs;
    const CLSID* encoder = JpegEncoder(codecs);
    if (!encoder) {
        return nullptr;
    }
    // The encoder writes files only: a temporary file of this conversion alone stands in for
    // the in-memory stream, so concurrent builds never share it.
    WCHAR folder[MAX_PATH];
    WCHAR named[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW answers the needed length when the buffer is too small, hence the upper check.
    // GetTempFileNameW with 0 as its number also creates the file, which reserves the name.
    if (length == 0 || length >= MAX_PATH || GetTempFileNameW(folder, u"rmi", 0, named) == 0) {
        return nullptr;
    }
    const std::string scratch =
        Platform::Utf16ToUtf8(std::u16string_view(named, Platform::WideLength(named)));
    LONG quality = 100;
    Gdiplus::EncoderParameters parameters{};
    parameters.Count = 1;
    parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &quality;
    std::vector<uint8_t> jpeg;
    bool saved = bitmap->Save(Platform::Utf8ToUtf16(scratch).c_str(), encoder, &parameters) == Gdiplus::Ok &&
                 ReadWhole(scratch, jpeg);
    // Runs after a failed save as well, since the file exists from the moment it was named.
    std::remove(scratch.c_str());
    if (!saved) {
        return nullptr;
    }
    // Must come before the move below, which takes the bytes away.
    LibraryImage::JpegSize(jpeg, width, height);
    return std::make_unique<transform::FSDefineBitsJPEG3>(identifier, std::move(jpeg), std::move(alpha));
}

} // namespace

void LibraryImage::JpegSize(const std::vector<uint8_t>& data, int& width, int& height)
{
    width = 0;
    height = 0;
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return;
    }
    size_t at = 2;
    while (at + 4 <= data.size() && data[at] == 0xFF) {
        int marker = data[at + 1];
        // The length counts its own two bytes but not the two of the marker, hence the step of 2 +
        // length below and the stop at a length under 2.
        size_t length = (static_cast<size_t>(data[at + 2]) << 8) | data[at + 3];
        // After a start of scan come coded picture data, which cannot be walked by segment
        // lengths.
        if (marker == 0xD9 || marker == 0xDA || length < 2) {
            break;
        }
        // C4 and C8 lie among the frame header markers but are none. The height comes before the
        // width, behind the length and one precision byte: FF C0 00 11 08 00 F0 01 40 gives height
        // 240 and width 320.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && at + 9 <= data.size()) {
            height = (data[at + 5] << 8) | data[at + 6];
            width = (data[at + 7] << 8) | data[at + 8];
        }
        at += 2 + length;
    }
}

std::unique_ptr<transform::FSDefineBitsJPEG3> LibraryImage::Load(int identifier, const std::u16string& path,
                                                                 int& width, int& height)
{
    width = 0;
    height = 0;
    std::string file = Platform::Utf16ToUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return nullptr;
    }
    if (EndsWithNoCase(path, u".jpg") || EndsWithNoCase(path, u".jpeg")) {
        std::vector<uint8_t> data;
        if (!ReadWhole(file, data)) {
            return nullptr;
        }
        JpegSize(data, width, height);
        return std::make_unique<transform::FSDefineBitsJPEG3>(identifier, std::move(data),
                                                              std::vector<uint8_t>());
    }
    if (EndsWithNoCase(path, u".png")) {
        return LoadPng(identifier, path, width, height);
    }
    return nullptr;
}

} // namespace Core::Reelmint
