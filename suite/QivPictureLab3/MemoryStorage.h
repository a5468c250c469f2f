#pragma once

// The memory storage of the image-processing component: a process-wide table of in-memory
// objects (video frames) under text keys, so that drawing commands can name a picture by its
// key instead of carrying its pixels. The storage holds one reference per entry. Keys are
// unique for the life of the process ("MemoryStorage:" and a decimal counter) and never given
// out twice, so a key removed and a key added later never name the same entry. Safe for any
// thread: the components that receive the storage use it from their own threads.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IMemoryStorage : IUnknown
{
    // Keeps a reference to object under a new key, returned in *key (a new BSTR the caller
    // frees). E_POINTER for a null object or key.
    virtual HRESULT STDMETHODCALLTYPE AddObject(IUnknown* object, BSTR* key) = 0;
    // Removes the entry and releases its reference: S_OK, or S_FALSE when there is none.
    virtual HRESULT STDMETHODCALLTYPE RemoveObject(BSTR key) = 0;
};
COM_INTERFACE_IID(IMemoryStorage, "{FEB10A4D-FEAE-4E94-8DB2-939462D89F68}")

inline constexpr CLSID CLSID_CMemoryStorage = Platform::GuidLiteral("{E3D8112C-228B-43B9-AA7A-D1C64827C7C4}");
