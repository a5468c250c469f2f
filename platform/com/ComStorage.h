#pragma once

// Structured storage: IStorage and IEnumSTATSTG in their documented method order, over compound
// files read and written by libgsf.
//
// A storage opened with StgOpenStorage reads the file's directory once; a stream opened from it
// holds a copy of its bytes, read whole when it is opened, so a damaged stream fails at
// OpenStream (STG_E_DOCFILECORRUPT) and never later. Changes are direct: DestroyElement writes
// the file anew without the element (every other element, its bytes and the class identifiers
// kept) and replaces it whole, so the file on disk is always one complete compound file.
// Streams of a storage are read-only here (Write gives STG_E_ACCESSDENIED), and so are the
// calls that would create, rename, move or copy elements (STG_E_UNIMPLEMENTEDFUNCTION); nothing
// is written that the caller did not ask for. Element names compare without regard to case, as
// in compound files.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComStream.h"

using SNB = OLECHAR**;

struct IEnumSTATSTG : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG** ppenum) = 0;
};
COM_INTERFACE_IID(IEnumSTATSTG, "{0000000D-0000-0000-C000-000000000046}")

struct IStorage : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                   DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                                 DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                    DWORD reserved2, IStorage** ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority,
                                                  DWORD grfMode, SNB snbExclude, DWORD reserved,
                                                  IStorage** ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                                             IStorage* pstgDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                                    const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                                   IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* pwcsOldName,
                                                    const OLECHAR* pwcsNewName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                                      const FILETIME* patime, const FILETIME* pmtime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};
using LPSTORAGE = IStorage*;
COM_INTERFACE_IID(IStorage, "{0000000B-0000-0000-C000-000000000046}")

// Opens the compound file pwcsName. grfMode: STGM_READ or STGM_READWRITE with a sharing mode
// (sharing is not enforced between processes); pstgPriority and snbExclude must be null.
// Results: STG_E_FILENOTFOUND, STG_E_ACCESSDENIED (no right to read, or to write with
// STGM_READWRITE), STG_E_FILEALREADYEXISTS (the file is not a compound file),
// STG_E_DOCFILECORRUPT (it starts like one but cannot be read), STG_E_INVALIDFLAG,
// STG_E_INVALIDNAME (null name) and STG_E_INVALIDPOINTER.
PLATFORM_API HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                    SNB snbExclude, DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for any other file, STG_E_FILENOTFOUND when there is none.
PLATFORM_API HRESULT StgIsStorageFile(const OLECHAR* pwcsName);
