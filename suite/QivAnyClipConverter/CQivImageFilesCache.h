#pragma once

// The image files cache: decodes picture files with Qt's image readers into BGRA media frames
// (bottom row first) and keeps them by file name and requested size.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

class CQivImageFilesCache : public Com::ComObject<Com::DispatchImpl<IQivImageFilesCache>>
{
public:
    CQivImageFilesCache() = default;

    HRESULT STDMETHODCALLTYPE GetImage(BSTR fileName, LONG width, LONG height, IUnknown** picture) override;
    HRESULT STDMETHODCALLTYPE Clear() override;

protected:
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    using Key = std::tuple<std::u16string, LONG, LONG>;

    std::mutex mutex_;
    std::map<Key, Com::ComPtr<IUnknown>> pictures_;
};
