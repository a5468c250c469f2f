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
    // Every storage of the process is known to the image-processing object, which draws the
    // stored pictures that commands name by key.
    CMemoryStorage();

    HRESULT STDMETHODCALLTYPE AddObject(IUnknown* object, BSTR* key) override;
    HRESULT STDMETHODCALLTYPE RemoveObject(BSTR key) override;

    // The object under key in any storage of the process; null when none holds it.
    static Com::ComPtr<IUnknown> FindObject(const std::u16string& key);

protected:
    ~CMemoryStorage() override;

private:
    std::mutex mutex_;
    std::map<std::u16string, Com::ComPtr<IUnknown>> entries_;
};
