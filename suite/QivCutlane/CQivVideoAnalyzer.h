#pragma once

// The video analyzer stand-in (see IQivVideoAnalyzer in QivCutlane.h): probes each added file
// with libavformat and compares it with the first file accepted since the last reset.

#include "suite/QivCutlane/QivCutlane.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <optional>
#include <string>

class CQivVideoAnalyzer : public Com::ComObject<IQivVideoAnalyzer>
{
public:
    HRESULT STDMETHODCALLTYPE SetFilesCache(IUnknown* cache) override;
    HRESULT STDMETHODCALLTYPE AddFile(BSTR bstrFileName, LONG* plErrorCache, LONG* plWarning) override;
    HRESULT STDMETHODCALLTYPE IsTypeSupported(LONG lFileType, VARIANT_BOOL* pvbSuccess) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;

    // What a file is judged by.
    struct VideoTraits
    {
        long width = 0;
        long height = 0;
        double frameRate = 0;
        std::string codec;
        std::string parameters;
    };
    // The verdict word for a file with these traits after the reference (none: the first file).
    // decodable/encodable: whether FFmpeg has a decoder/encoder for the codec.
    static LONG Judge(const VideoTraits& file, const std::optional<VideoTraits>& reference, bool decodable,
                      bool encodable, bool ignoreExtraData);

protected:
    ~CQivVideoAnalyzer() override = default;

private:
    Com::ComPtr<IUnknown> cache_;
    std::optional<VideoTraits> reference_;
    bool ignoreExtraData_ = false;
};
