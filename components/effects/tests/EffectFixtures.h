#pragma once

// Test doubles of the renderer's outside objects: an image-transform object that records the
// commands it is handed and runs none of them (its result is its source 0, or what the test
// gives), and a video source that hands out solid frames stamped with the asked time.

#include "components/effects/SourceLayer.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <functional>
#include <string>
#include <vector>

namespace EffectTest {

// A BGRA frame of the media-data component filled with one colour (0xAARRGGBB).
Com::ComPtr<IUnknown> SolidFrame(int width, int height, uint32_t argb, double stamp = 0);
uint32_t PixelAt(IUnknown* frame, int x, int y);
// Writes the frame as a PNG file (GDI+'s encoder).
bool SavePng(IUnknown* frame, const std::string& path);

class RecordingTransforms : public Com::ComObject<Com::DispatchImpl<IImageTransforms>>
{
public:
    HRESULT STDMETHODCALLTYPE SetImageParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetImageParam(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetXml(BSTR xml, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE GetXml(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSource(LONG index, VARIANT source) override;
    HRESULT STDMETHODCALLTYPE GetResult(LONG index, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE Transform(VARIANT_BOOL* success) override;

    std::vector<std::u16string> commands; // every SetXml text, in order
    int transforms = 0;
    double time = 0;
    // Runs on Transform with the last command and source 0; returns the new result.
    std::function<Com::ComPtr<IUnknown>(const std::u16string&, IUnknown*)> onTransform;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    Com::ComPtr<IUnknown> source_;
    Com::ComPtr<IUnknown> result_;
    bool hasResult_ = false;
};

class FakeSource : public Effectdesk::VideoSource
{
public:
    struct Log
    {
        int opens = 0;
        int closes = 0;
        int reads = 0;
        std::vector<double> seeks;
        std::u16string lastOpened;
        std::u16string fullDescription;
    };
    FakeSource(std::shared_ptr<Log> log, double duration, int width, int height, uint32_t colour)
        : log_(std::move(log)), duration_(duration), width_(width), height_(height), colour_(colour)
    {
    }
    void Close() override { log_->closes++; }
    void AttachCache(IUnknown*) override {}
    void Open(const std::u16string& xml) override
    {
        log_->opens++;
        log_->lastOpened = xml;
    }
    double Duration() override { return duration_; }
    void Seek(double t) override
    {
        log_->seeks.push_back(t);
        time_ = t;
    }
    Com::ComPtr<IUnknown> Read() override
    {
        log_->reads++;
        return SolidFrame(width_, height_, colour_, time_);
    }
    void SetFullDescription(const std::u16string& xml) override { log_->fullDescription = xml; }

private:
    std::shared_ptr<Log> log_;
    double duration_;
    int width_;
    int height_;
    uint32_t colour_;
    double time_ = 0;
};

// Hands out recording transforms and fake sources; every object it made stays reachable.
class FakeObjects : public Effectdesk::LayerObjects
{
public:
    Com::ComPtr<IImageTransforms> CreateTransforms() override;
    std::unique_ptr<Effectdesk::VideoSource> CreateSource() override;
    Com::ComPtr<IQivOverlayPainter> CreatePainter() override;
    Com::ComPtr<IQivVideoFilesCache> CreateVideoFilesCache() override { return {}; }
    Com::ComPtr<IQivImageFilesCache> CreateImageFilesCache() override { return {}; }

    // Sizes, durations and colours of the sources, in creation order (the root's first); the
    // last entry serves every later source.
    struct SourceSpec
    {
        double duration = 1000;
        int width = 64;
        int height = 48;
        uint32_t colour = 0xFF0000FF;
    };
    std::vector<SourceSpec> specs{SourceSpec{}};
    std::vector<std::shared_ptr<FakeSource::Log>> sources;
    std::vector<Com::ComPtr<RecordingTransforms>> transforms;
    bool usePainter = true;
};

} // namespace EffectTest
