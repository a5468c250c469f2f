#pragma once

// The program's component around the disc writer: it creates or attaches to the writer at the
// first call (or at Connect), hears the writer's OnMediaChange and hands it to the
// user-interface thread, and offers the writer's members by name. Methods return the writer's
// result; property reads that fail are reported by the checked COM call and read as 0 or empty.
//
// ConnectKind ckRunningOrNew attaches to the writer another component of this process has
// made (found with GetActiveObject), or makes one and registers it as the running writer
// until it disconnects; ckNewInstance always makes its own; ckRunningInstance only attaches.
// Owned by a form; used on the user-interface thread.

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"

#include <memory>

enum class TConnectKind
{
    ckRunningOrNew,
    ckNewInstance,
    ckRunningInstance,
};

class TDataWriter4 : public TComponent
{
public:
    explicit TDataWriter4(TComponent* AOwner);
    ~TDataWriter4() override;

    bool AutoConnect() const { return autoConnect_; }
    void SetAutoConnect(bool Value) { autoConnect_ = Value; }
    TConnectKind ConnectKind() const { return connectKind_; }
    void SetConnectKind(TConnectKind Value) { connectKind_ = Value; }
    // Runs on the user-interface thread, queued there from the writer's thread.
    TNotifyEvent OnMediaChange;

    // Raises Com::ComError when no writer can be made or found.
    void Connect();
    void Disconnect();
    bool Connected() const { return static_cast<bool>(writer_); }
    // The writer, connecting first when needed.
    IDataWriter4* DefaultInterface();

    HRESULT DetectDrives() { return DefaultInterface()->DetectDrives(); }
    HRESULT StartReciveMediaChange() { return DefaultInterface()->StartReciveMediaChange(); }
    HRESULT Refresh() { return DefaultInterface()->Refresh(); }
    HRESULT Eject() { return DefaultInterface()->Eject(); }
    HRESULT TrayUnlock() { return DefaultInterface()->TrayUnlock(); }
    HRESULT WriteStart() { return DefaultInterface()->WriteStart(); }
    HRESULT WriteCancel() { return DefaultInterface()->WriteCancel(); }
    HRESULT EraseStart(LONG mode) { return DefaultInterface()->EraseStart(mode); }
    HRESULT ItemAdd(const UnicodeString& path);
    HRESULT ItemDeleteAll() { return DefaultInterface()->ItemDeleteAll(); }
    HRESULT ItemMoveToRoot() { return DefaultInterface()->ItemMoveToRoot(); }
    HRESULT ItemMoveToChild() { return DefaultInterface()->ItemMoveToChild(); }
    HRESULT ItemMoveToNext() { return DefaultInterface()->ItemMoveToNext(); }
    HRESULT ItemMoveToParent() { return DefaultInterface()->ItemMoveToParent(); }
    HRESULT ItemMoveToID(LONG id) { return DefaultInterface()->ItemMoveToID(id); }
    HRESULT DetectWriteSpeedsSet() { return DefaultInterface()->DetectWriteSpeedsSet(); }
    HRESULT VerifyStart() { return DefaultInterface()->VerifyStart(); }
    HRESULT SetAdditionalParam(const UnicodeString& name, const VARIANT& value);
    // VT_EMPTY when the writer does not know the name.
    VARIANT GetAdditionalParam(const UnicodeString& name);

    SHORT get_driveCount();
    SHORT get_driveNum();
    void set_driveNum(SHORT value);
    UnicodeString get_driveLetter();
    UnicodeString get_driveVendor();
    UnicodeString get_driveModel();
    LONG get_operation();
    LONG get_writePhase();
    LONG get_operationLastError();
    LONG get_discType();
    LONG get_cdState();
    LONG get_cdATIPEnabled();
    LONG get_cdATIPVolumeMaxSizeBytes();
    LONG get_sectorSizeBytes();
    LONG get_cdUsedSpaceBytes();
    void set_cdWriteClosed(LONG value);
    LONG get_sectorsEsitmated();
    LONG get_sectorsWritten();
    LONG get_volumeImageSizeSectors();
    SHORT get_volumeFileSystem();
    void set_volumeFileSystem(SHORT value);
    void set_volumeLabel(const UnicodeString& value);
    void set_volumePathToTempDirectory(const UnicodeString& value);
    UnicodeString get_itemSource();
    LONG get_itemType();
    LONG get_itemID();
    UnicodeString get_itemProcessingPath();
    SHORT get_writeSpeedCount();
    void set_writeSpeedNum(SHORT value);
    LONG get_writeSpeedValue();
    void set_logFileEnabled(bool value);
    void set_logFileName(const UnicodeString& value);

private:
    bool autoConnect_ = false;
    TConnectKind connectKind_ = TConnectKind::ckRunningOrNew;
    Com::ComPtr<IDataWriter4> writer_;
    Com::ComPtr<IDispatch> sink_;
    DWORD sinkCookie_ = 0;
    DWORD runningCookie_ = 0;
    // Queued events check it, so an event that arrives after the component is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
