#pragma once

// A disc writer whose drive and disc a test sets: registered as the running writer, the burner
// window's wrapper attaches to it instead of making the real one. Long operations (drive work,
// erase, write) stay busy for a few reads of `operation` and go through the phases of a write;
// the item tree is one root with the items added. It counts what the window asked of it.

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/RunningObjectTable.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <string>
#include <vector>

namespace BurnerTest {

class ScriptedWriter : public Com::ComObject<Com::DispatchImpl<IDataWriter4>, Com::ConnectionPointContainer>
{
public:
    ScriptedWriter() : events_(this, DIID__IDataWriter4Events) { AddConnectionPoint(&events_); }

    // The script.
    LONG discType = QivDiscCdR;
    LONG cdState = QivDiscStateEmpty;
    SHORT drives = 1;
    std::vector<LONG> speeds; // KB/s, slowest first
    LONG sectorsEstimated = 1000;
    LONG busyReads = 3;           // reads of `operation` a long operation stays busy
    LONG writeError = 0;          // operationLastError at the end of a write
    std::u16string writeCheck;    // the "Write Check" read-out: why the tree cannot be written
    std::u16string lastErrorText; // the "Last Error Text" read-out
    SHORT fileSystem = QivFileSystemData;

    // What happened.
    int erases = 0;
    int writes = 0;
    int cancels = 0;
    std::vector<std::string> added;
    std::vector<TCursor> cursorsAtAdd; // the screen's cursor while each item was added
    std::vector<std::string> calls;

    HRESULT STDMETHODCALLTYPE DetectDrives() override { return Begin(QivDWOperationDrive); }
    HRESULT STDMETHODCALLTYPE StartReciveMediaChange() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Refresh() override { return Begin(QivDWOperationDrive); }
    HRESULT STDMETHODCALLTYPE Eject() override { return Begin(QivDWOperationDrive); }
    HRESULT STDMETHODCALLTYPE TrayUnlock() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE WriteStart() override
    {
        ++writes;
        calls.push_back("WriteStart");
        written_ = 0;
        return Begin(QivDWOperationWrite);
    }
    HRESULT STDMETHODCALLTYPE WriteCancel() override
    {
        ++cancels;
        cancelled_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EraseStart(LONG) override
    {
        ++erases;
        calls.push_back("EraseStart");
        return Begin(QivDWOperationErase);
    }
    HRESULT STDMETHODCALLTYPE ItemAdd(BSTR path) override
    {
        added.push_back(Platform::Utf16ToUtf8(std::u16string_view(path, SysStringLen(path))));
        cursorsAtAdd.push_back(Screen->Cursor());
        last_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemDeleteAll() override
    {
        added.clear();
        last_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemMoveToRoot() override
    {
        at_ = -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemMoveToChild() override
    {
        if (at_ == -1 && !added.empty()) {
            at_ = 0;
            last_ = 0;
        } else {
            last_ = QivDWErrorNoChild;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemMoveToNext() override
    {
        if (at_ >= 0 && at_ + 1 < static_cast<int>(added.size())) {
            ++at_;
            last_ = 0;
        } else {
            last_ = QivDWErrorNoNext;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemMoveToParent() override
    {
        at_ = -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ItemMoveToID(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DetectWriteSpeedsSet() override { return Begin(QivDWOperationDrive); }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override
    {
        VariantInit(value);
        const std::u16string key = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
        if (key == u"Write Check" || key == u"Last Error Text") {
            value->vt = VT_BSTR;
            return Text(&value->bstrVal, key == u"Write Check" ? writeCheck : lastErrorText);
        }
        value->vt = VT_I4;
        value->lVal = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE VerifyStart() override { return S_OK; }

    HRESULT STDMETHODCALLTYPE get_driveCount(SHORT* v) override { return Put(v, drives); }
    HRESULT STDMETHODCALLTYPE get_driveNum(SHORT* v) override { return Put(v, driveNum_); }
    HRESULT STDMETHODCALLTYPE put_driveNum(SHORT v) override
    {
        driveNum_ = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_driveLetter(BSTR* v) override
    {
        return Text(v, std::u16string(1, static_cast<char16_t>(u'D' + driveNum_)));
    }
    HRESULT STDMETHODCALLTYPE get_driveVendor(BSTR* v) override { return Text(v, u"Scripted"); }
    HRESULT STDMETHODCALLTYPE get_driveModel(BSTR* v) override { return Text(v, u"Drive"); }
    HRESULT STDMETHODCALLTYPE get_operation(LONG* v) override
    {
        if (operation_ != 0 && --left_ <= 0) {
            End();
        }
        if (operation_ == QivDWOperationWrite) {
            written_ += sectorsEstimated / (busyReads + 1);
            phase_ = cancelled_              ? QivDWPhaseCancel
                     : left_ > busyReads / 2 ? QivDWPhaseOpenSession
                                             : QivDWPhaseWriteFiles;
        }
        return Put(v, operation_);
    }
    HRESULT STDMETHODCALLTYPE get_writePhase(LONG* v) override { return Put(v, phase_); }
    HRESULT STDMETHODCALLTYPE get_operationLastError(LONG* v) override { return Put(v, last_); }
    HRESULT STDMETHODCALLTYPE get_discType(LONG* v) override { return Put(v, discType); }
    HRESULT STDMETHODCALLTYPE get_cdState(LONG* v) override { return Put(v, cdState); }
    HRESULT STDMETHODCALLTYPE get_cdATIPEnabled(LONG* v) override { return Put(v, 0); }
    HRESULT STDMETHODCALLTYPE get_cdATIPVolumeMaxSizeBytes(LONG* v) override { return Put(v, 0); }
    HRESULT STDMETHODCALLTYPE get_sectorSizeBytes(LONG* v) override { return Put(v, 2048); }
    HRESULT STDMETHODCALLTYPE get_cdUsedSpaceBytes(LONG* v) override { return Put(v, 0); }
    HRESULT STDMETHODCALLTYPE get_cdWriteClosed(LONG* v) override { return Put(v, 3); }
    HRESULT STDMETHODCALLTYPE put_cdWriteClosed(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_sectorsEsitmated(LONG* v) override { return Put(v, sectorsEstimated); }
    HRESULT STDMETHODCALLTYPE get_sectorsWritten(LONG* v) override { return Put(v, written_); }
    HRESULT STDMETHODCALLTYPE get_volumeImageSizeSectors(LONG* v) override
    {
        return Put(v, sectorsEstimated);
    }
    HRESULT STDMETHODCALLTYPE get_volumeFileSystem(SHORT* v) override { return Put(v, fileSystem); }
    HRESULT STDMETHODCALLTYPE put_volumeFileSystem(SHORT v) override
    {
        fileSystem = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_volumeLabel(BSTR* v) override { return Text(v, u""); }
    HRESULT STDMETHODCALLTYPE put_volumeLabel(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_itemSource(BSTR* v) override
    {
        return Text(v, at_ >= 0 && at_ < static_cast<int>(added.size()) ? Platform::Utf8ToUtf16(added[at_])
                                                                        : std::u16string(u"My disc"));
    }
    HRESULT STDMETHODCALLTYPE get_itemType(LONG* v) override { return Put(v, 0); }
    HRESULT STDMETHODCALLTYPE get_itemID(LONG* v) override { return Put(v, at_); }
    HRESULT STDMETHODCALLTYPE get_itemProcessingPath(BSTR* v) override { return Text(v, u""); }
    HRESULT STDMETHODCALLTYPE get_writeSpeedCount(SHORT* v) override
    {
        return Put(v, static_cast<SHORT>(speeds.size()));
    }
    HRESULT STDMETHODCALLTYPE get_writeSpeedNum(SHORT* v) override { return Put(v, speedNum_); }
    HRESULT STDMETHODCALLTYPE put_writeSpeedNum(SHORT v) override
    {
        speedNum_ = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_writeSpeedValue(LONG* v) override
    {
        return Put(v,
                   speedNum_ >= 0 && speedNum_ < static_cast<SHORT>(speeds.size()) ? speeds[speedNum_] : 0);
    }
    HRESULT STDMETHODCALLTYPE get_logFileEnabled(VARIANT_BOOL* v) override { return Put(v, VARIANT_FALSE); }
    HRESULT STDMETHODCALLTYPE put_logFileEnabled(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_logFileName(BSTR* v) override { return Text(v, u""); }
    HRESULT STDMETHODCALLTYPE put_logFileName(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_volumePathToTempDirectory(BSTR* v) override { return Text(v, tempFolder); }
    HRESULT STDMETHODCALLTYPE put_volumePathToTempDirectory(BSTR v) override
    {
        tempFolder = v ? std::u16string(v, SysStringLen(v)) : std::u16string();
        calls.push_back("volumePathToTempDirectory");
        return S_OK;
    }
    std::u16string tempFolder;

    // The speed number last chosen.
    SHORT SpeedNum() const { return speedNum_; }

private:
    std::span<const Com::DispatchName> DispatchNames() const override { return {}; }
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

    template <class T, class V> static HRESULT Put(T* out, V value)
    {
        *out = static_cast<T>(value);
        return S_OK;
    }
    static HRESULT Text(BSTR* out, const std::u16string& text)
    {
        *out = Com::Bstr(text).Detach();
        return S_OK;
    }
    HRESULT Begin(LONG operation)
    {
        operation_ = operation;
        left_ = busyReads;
        cancelled_ = false;
        phase_ = 0;
        return S_OK;
    }
    void End()
    {
        if (operation_ == QivDWOperationErase) {
            cdState = QivDiscStateEmpty;
        }
        last_ = 0;
        if (operation_ == QivDWOperationWrite) {
            last_ = cancelled_ ? QivDWErrorOperation : writeError;
            if (!cancelled_) {
                cdState = QivDiscStateClosed;
            }
        }
        operation_ = 0;
        phase_ = 0;
    }

    Com::ConnectionPoint events_;
    LONG operation_ = 0;
    LONG left_ = 0;
    LONG phase_ = 0;
    LONG last_ = 0;
    LONG written_ = 0;
    bool cancelled_ = false;
    int at_ = -1;
    SHORT driveNum_ = 0;
    SHORT speedNum_ = 0;
};

} // namespace BurnerTest
