#pragma once

// The disc writer object (QivDiscWriter4Lib.h tells the protocol). One worker thread runs the
// operation in progress; a second thread, started by StartReciveMediaChange, watches the current
// drive's medium and raises OnMediaChange. Property reads and item-tree calls may come while an
// operation runs: they take the object's lock, which the worker holds only for short steps.

#include "suite/QivDiscWriter4Lib/DiscDrives.h"
#include "suite/QivDiscWriter4Lib/DiscImage.h"
#include "suite/QivDiscWriter4Lib/DiscItemTree.h"
#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Platform {
class AtomicFile;
}

class CDataWriter4 : public Com::ComObject<Com::DispatchImpl<IDataWriter4>, Com::ConnectionPointContainer>
{
public:
    CDataWriter4();

    HRESULT STDMETHODCALLTYPE DetectDrives() override;
    HRESULT STDMETHODCALLTYPE StartReciveMediaChange() override;
    HRESULT STDMETHODCALLTYPE Refresh() override;
    HRESULT STDMETHODCALLTYPE Eject() override;
    HRESULT STDMETHODCALLTYPE TrayUnlock() override;
    HRESULT STDMETHODCALLTYPE WriteStart() override;
    HRESULT STDMETHODCALLTYPE WriteCancel() override;
    HRESULT STDMETHODCALLTYPE EraseStart(LONG mode) override;
    HRESULT STDMETHODCALLTYPE ItemAdd(BSTR path) override;
    HRESULT STDMETHODCALLTYPE ItemDeleteAll() override;
    HRESULT STDMETHODCALLTYPE ItemMoveToRoot() override;
    HRESULT STDMETHODCALLTYPE ItemMoveToChild() override;
    HRESULT STDMETHODCALLTYPE ItemMoveToNext() override;
    HRESULT STDMETHODCALLTYPE ItemMoveToParent() override;
    HRESULT STDMETHODCALLTYPE ItemMoveToID(LONG id) override;
    HRESULT STDMETHODCALLTYPE DetectWriteSpeedsSet() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE VerifyStart() override;

    HRESULT STDMETHODCALLTYPE get_driveCount(SHORT* value) override;
    HRESULT STDMETHODCALLTYPE get_driveNum(SHORT* value) override;
    HRESULT STDMETHODCALLTYPE put_driveNum(SHORT value) override;
    HRESULT STDMETHODCALLTYPE get_driveLetter(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_driveVendor(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_driveModel(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_operation(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_writePhase(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_operationLastError(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_discType(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_cdState(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_cdATIPEnabled(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_cdATIPVolumeMaxSizeBytes(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_sectorSizeBytes(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_cdUsedSpaceBytes(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_cdWriteClosed(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_cdWriteClosed(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_sectorsEsitmated(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_sectorsWritten(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_volumeImageSizeSectors(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_volumeFileSystem(SHORT* value) override;
    HRESULT STDMETHODCALLTYPE put_volumeFileSystem(SHORT value) override;
    HRESULT STDMETHODCALLTYPE get_volumeLabel(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_volumeLabel(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_itemSource(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_itemType(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_itemID(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_itemProcessingPath(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_writeSpeedCount(SHORT* value) override;
    HRESULT STDMETHODCALLTYPE get_writeSpeedNum(SHORT* value) override;
    HRESULT STDMETHODCALLTYPE put_writeSpeedNum(SHORT value) override;
    HRESULT STDMETHODCALLTYPE get_writeSpeedValue(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_logFileEnabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_logFileEnabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_logFileName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_logFileName(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_volumePathToTempDirectory(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_volumePathToTempDirectory(BSTR value) override;

protected:
    ~CDataWriter4() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // The result of an operation's body: an error code (0 for success) and its text.
    struct Outcome
    {
        LONG code = 0;
        std::string text;
    };
    using Body = std::function<Outcome()>;

    // Starts `body` on the worker as `operation`; E_PENDING while another one runs.
    HRESULT Start(LONG operation, const char* name, Body body);
    // Ends a call at once with an error code and text, as an operation would.
    HRESULT FailCall(HRESULT hr, LONG code, const std::string& text);
    void Log(const std::string& line);
    void SetPhase(LONG phase);

    Outcome RunDetect();
    Outcome RunRefresh();
    Outcome RunWrite();
    Outcome RunErase(bool quick);
    Outcome RunVerify();
    Outcome RunEject();
    // The current drive, with the lock held by the caller; null when there is none.
    const DiscDrives::DriveInfo* CurrentDrive() const;
    // Reads the medium of `drive` into media_.
    Outcome ReadMedia(const DiscDrives::DriveInfo& drive);
    Outcome CompareWith(const DiscDrives::DriveInfo& drive);
    // The end of a write that reached the medium: its count, the verification when asked, the
    // medium read again.
    Outcome Written(const DiscImage::Built& built, const DiscDrives::DriveInfo& drive, bool verify);
    // Writes `built` into the scratch file of an image drive's image and puts it in place.
    Outcome WriteImageFile(const DiscImage::Built& built, Platform::AtomicFile& image);
    // Names the file whose data lies at `sector` of the image being written.
    void ShowProgress(const std::vector<DiscImage::PlacedFile>& placed, int64_t sector);
    DiscLayout Layout() const;
    // Why the tree cannot be written to the current medium once it is erased, with the lock held;
    // empty when it can.
    std::string WriteCheck() const;
    // "the files need N MB, the disc holds M MB".
    static std::string RoomText(int64_t neededSectors, int64_t heldSectors);
    // Builds the image of the tree in the file system the caller chose, with the lock held.
    bool BuildImage(const std::string& label, DiscImage::Built* built, std::string* error) const;
    // The drive and what it holds (type, state, bytes used), to tell a media change.
    using MediaSignature = std::tuple<std::string, LONG, LONG, int64_t>;
    void WatchMedia(MediaSignature last);
    // A text for a property from the tree's UTF-8.
    static HRESULT PutText(BSTR* out, const std::string& text);

    Com::ConnectionPoint events_;

    mutable std::mutex lock_; // guards every field below but the atomics
    std::vector<DiscDrives::DriveInfo> drives_;
    std::vector<std::string> imageFiles_;
    SHORT driveNum_ = 0;
    DiscDrives::Media media_;
    SHORT speedNum_ = 0;
    DiscItemTree tree_;
    SHORT fileSystem_ = QivFileSystemData;
    LONG udfVersion_ = 0; // the UDF revision asked for ("UDFVersion"), 0 for none
    std::string tempFolder_;
    std::string label_ = "My Disc";
    LONG writeClosed_ = 0;
    bool verifyAfterWrite_ = false;
    int64_t sizeLimitBytes_ = 0;
    std::map<std::u16string, LONG> numberParams_; // the named options kept as given
    std::string processingPath_;
    std::string lastErrorText_;
    bool logEnabled_ = false;
    std::string logName_;
    LONG missingPart_ = 0; // the error code of a helper class that is not registered

    std::atomic<LONG> operation_{0};
    std::atomic<LONG> phase_{0};
    std::atomic<LONG> lastError_{0};
    std::atomic<LONG> sectorsEstimated_{0};
    std::atomic<LONG> sectorsWritten_{0};
    std::atomic<bool> cancel_{false};
    std::mutex driveUse_; // held by an operation's body and by a look of the media watcher
    std::mutex logLock_;
    std::thread worker_;

    std::mutex watchLock_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    std::thread watcher_;
};
