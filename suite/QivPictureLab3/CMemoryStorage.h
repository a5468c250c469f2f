#pragma once

// The memory storage object (see MemoryStorage.h).

#include "suite/QivPictureLab3/MemoryStorage.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <map>
#include <mutex>
#include <string>

class CMemoryStorage : public Com::ComObject<IMemoryStorage>
{
public:
    CMemoryStorage() = default;

    HRESULT STDMETHODCALLTYPE AddObject(IUnknown* object, BSTR* key) override;
    HRESULT STDMETHODCALLTYPE RemoveObject(BSTR key) override;

protected:
    ~CMemoryStorage() override;

private:
    std::mutex mutex_;
    std::map<std::u16string, Com::ComPtr<IUnknown>> entries_;
};
