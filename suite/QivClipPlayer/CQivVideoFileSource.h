#pragma once

// The video-file source: the pictures of a file's first video track, decoded on the caller's
// thread from the last Seek on.

#include "suite/QivClipPlayer/FileProbe.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <memory>
#include <string>

struct SwsContext;

namespace Qiv {
class SourceReader;
}

class CQivVideoFileSource : public Com::ComObject<Com::DispatchImpl<IQivVideoFileSource>>
{
public:
    CQivVideoFileSource();

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR path) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** frame) override;

protected:
    ~CQivVideoFileSource() override;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // Opens the reader at positionMs_ when it is not open there yet.
    bool EnsureReader();

    std::u16string path_;
    Probe probe_;
    // Where the next picture is read, and where the open reader started.
    double positionMs_ = 0;
    double readerStartMs_ = 0;
    std::unique_ptr<Qiv::SourceReader> reader_;
    SwsContext* sws_ = nullptr;
};
