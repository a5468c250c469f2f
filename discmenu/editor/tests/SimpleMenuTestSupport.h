#pragma once

// What the simple-menu tests share: COM and the model's globals for each case, the simple-menu
// factory, nodes made from it, timelines with markers, and the pixels of a media frame.

#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/editor/SimpleMenuObjects.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SimpleMenuTest {

// Holds one reference of a node and releases it.
template <class T> class Held
{
public:
    explicit Held(T* node = nullptr) : node_(node) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { EditorBase::ReleaseObject(node_); }
    T* operator->() const { return node_; }
    T* get() const { return node_; }

private:
    T* node_;
};

inline std::string Utf8(const UnicodeString& text)
{
    return Platform::Utf16ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.Length())));
}

class SimpleMenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init_ = std::make_unique<TimeLineEditing::Init>();
        factory_ = new SimpleMenu::Factory;
    }
    void TearDown() override
    {
        factory_->Release();
        init_.reset();
        CoUninitialize();
    }

    // A node of the type, or null when the factory makes something else.
    template <class T> T* Make(int typeId)
    {
        EditorBase::Node* node = factory_->Create(typeId);
        T* typed = dynamic_cast<T*>(node);
        if (!typed) {
            EditorBase::ReleaseObject(node);
        }
        return typed;
    }

    // A marker at each time, with the caption when one is given.
    static void AddMarkers(TimeLineEditing::TimeLine* timeline, const std::vector<double>& times,
                           const std::vector<UnicodeString>& captions = {})
    {
        for (size_t i = 0; i < times.size(); ++i) {
            TimeLineEditing::Marker* marker = timeline->GetMarkers()->Add();
            marker->SetTime(times[i]);
            if (i < captions.size()) {
                marker->SetCaption(captions[i]);
            }
        }
    }

    std::unique_ptr<TimeLineEditing::Init> init_;
    SimpleMenu::Factory* factory_ = nullptr;
};

// The pixels of a frame as rows of RGB (BGRA frames, top or bottom row first); empty for any
// other frame.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Pixels PixelsOf(IUnknown* frame)
{
    Pixels pixels;
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return pixels;
    }
    LONG w = 0, h = 0, stride = 0, space = 0;
    BYTE* plane = nullptr;
    video->get_Width(&w);
    video->get_Height(&h);
    video->get_Stride(0, &stride);
    video->get_ColorSpace(&space);
    video->get_Plane(0, &plane);
    if ((space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || !plane || w < 1 || h < 1) {
        return pixels;
    }
    const LONG rowBytes = stride ? (stride < 0 ? -stride : stride) : w * 4;
    pixels.width = w;
    pixels.height = h;
    for (LONG y = 0; y < h; ++y) {
        const BYTE* p =
            plane + static_cast<size_t>((space & QivColorSpaceBottomUp) ? h - 1 - y : y) * rowBytes;
        for (LONG x = 0; x < w; ++x, p += 4) {
            pixels.rgb.insert(pixels.rgb.end(), {p[2], p[1], p[0]});
        }
    }
    return pixels;
}

} // namespace SimpleMenuTest
