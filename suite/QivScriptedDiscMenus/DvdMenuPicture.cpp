/*
 * Draws the picture of one menu page as 32-bit pixels. RenderPagePicture paints the page's layers
 * in order over black, so later ones cover earlier ones. For each layer, RenderLayer hands a
 * transparent frame from NewFrame and the layer's XML commands to the image-processing COM
 * component, and FramePicture copies the result into a QImage. Errors travel up as text, with an
 * empty string for success, and the first one ends the page.
 */
#include "suite/QivScriptedDiscMenus/DvdMenuPicture.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace QivScriptedDiscMenus {

namespace {

// An empty (transparent) BGRA picture of the layer's size, top row first.
Com::ComPtr<IQivUncompressedVideoFrame> NewFrame(LONG width, LONG height)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) ||
        !frame) {
        return {};
    }
    // Format and size are set before the strides and the buffer, which depend on them.
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(width);
    frame->put_Height(height);
    frame->SetDefaultStrides();
    BYTE* buffer = nullptr;
    LONG size = 0;
    // The needed size is computed in 64 bits, since a large picture would overflow a LONG: 30000 x
    // 30000 x 4 is 3.6 billion bytes. A buffer that is too small is refused, so the drawing has
    // room for every row.
    if (FAILED(frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&buffer)) || !buffer ||
        FAILED(frame->get_BufferSize(&size)) || int64_t(size) < int64_t(width) * height * 4) {
        return {};
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    return frame;
}

// The frame's picture when it is a packed 32-bit one of rows exactly width x 4 bytes.
QImage FramePicture(IUnknown* object)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) ||
        !frame) {
        return {};
    }
    LONG width = 0, height = 0, colorSpace = 0, stride = 0, size = 0;
    BYTE* buffer = nullptr;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_ColorSpace(&colorSpace);
    frame->get_Stride(0, &stride);
    // The bottom-up flag is masked out of the comparison, so both row orders are accepted here and
    // told apart at the end.
    if (FAILED(frame->get_Buffer(&buffer)) || !buffer || FAILED(frame->get_BufferSize(&size)) ||
        (colorSpace & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || width <= 0 || height <= 0) {
        return {};
    }
    const int64_t rowBytes = int64_t(width) * 4;
    // A negative stride marks rows stored in reverse, so only its magnitude is compared. For a
    // width of 100 it must be exactly 400; padded rows are refused.
    if ((stride < 0 ? -int64_t(stride) : int64_t(stride)) != rowBytes || int64_t(size) < rowBytes * height) {
        return {};
    }
    // This QImage only wraps the frame's buffer. Both mirrored and copy give a picture with its
    // own pixels, which stays valid after the frame is released.
    QImage picture(buffer, int(width), int(height), int(rowBytes), QImage::Format_ARGB32);
    return (colorSpace & QivColorSpaceBottomUp) || stride < 0 ? picture.mirrored(false, true)
                                                              : picture.copy();
}

// The layer's picture drawn by the image-processing component; empty text when drawn.
std::string RenderLayer(const PageLayer& layer, QImage& picture)
{
    const LONG width = layer.rect.right - layer.rect.left;
    const LONG height = layer.rect.bottom - layer.rect.top;
    // A layer without an area is no error: the picture stays null and the caller passes over it.
    if (width <= 0 || height <= 0) {
        return std::string();
    }
    Com::ComPtr<IImageTransforms> transforms;
    if (FAILED(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IImageTransforms), transforms.PutVoid())) ||
        !transforms) {
        return "the image-processing component is not available";
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame = NewFrame(width, height);
    if (!frame) {
        return "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " can be made";
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    // The variant only borrows the pointer. The frame variable keeps the reference until the
    // function returns, so source must not be cleared.
    source.punkVal = frame.Get();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT set = transforms->SetXml(Com::Bstr(layer.transforms).Get(), &accepted);
    // Success of the call is not enough; the component must also report that it accepted the
    // commands.
    if (FAILED(set) || accepted != VARIANT_TRUE) {
        return "the image-processing component does not take its drawing commands";
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(transforms->SetSource(0, source)) || FAILED(transforms->Transform(&done)) ||
        done != VARIANT_TRUE) {
        return "the image-processing component cannot draw one of its commands (a picture file or a "
               "stored picture that cannot be read, or a command it does not know)";
    }
    Com::Variant result;
    // The comparison is with S_OK itself, so another success code such as S_FALSE also counts as
    // no picture.
    if (transforms->GetResult(0, &result) != S_OK || result.vt != VT_UNKNOWN) {
        return "the image-processing component gives no picture back";
    }
    picture = FramePicture(result.punkVal);
    return picture.isNull() ? "the image-processing component gives back a picture that cannot be read"
                            : std::string();
}

} // namespace

std::string RenderPagePicture(const PageSource& source, int width, int height, std::vector<uint32_t>& pixels)
{
    // A reason noted while the menu was loaded ends the page before COM is entered; pixels is left
    // untouched on each failure.
    if (!source.unrenderable.empty()) {
        return source.unrenderable;
    }
    if (width <= 0 || height <= 0) {
        return "the menu has no size";
    }
    // The build runs on its own thread: COM is entered for the drawing component and left after.
    struct ComScope
    {
        // Every successful entry, S_FALSE included, needs its own CoUninitialize. If the thread is
        // already in another kind of apartment, the call fails, nothing is undone later, and
        // drawing goes on in the existing one.
        HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ~ComScope()
        {
            if (SUCCEEDED(entered)) {
                CoUninitialize();
            }
        }
    } com;
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(Qt::black);
    {
        // The inner block ends the painter before the page's pixels are read below.
        QPainter painter(&page);
        for (size_t i = 0; i < source.layers.size(); ++i) {
            const PageLayer& layer = source.layers[i];
            QImage picture;
            const std::string error = RenderLayer(layer, picture);
            if (!error.empty()) {
                return "element " + std::to_string(i + 1) + " of the page cannot be drawn: " + error;
            }
            if (!picture.isNull()) {
                // The picture is scaled if its size differs from the layer's rectangle, and its
                // transparent parts let earlier layers show through.
                painter.drawImage(QRect(layer.rect.left, layer.rect.top, layer.rect.right - layer.rect.left,
                                        layer.rect.bottom - layer.rect.top),
                                  picture);
            }
        }
    }
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are packed without gaps, top row first: in a picture 720 wide, pixel (10, 2) lands
        // at index 2 x 720 + 10 = 1450.
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width, page.constScanLine(y),
                    static_cast<size_t>(width) * 4);
    }
    return std::string();
}

} // namespace QivScriptedDiscMenus
