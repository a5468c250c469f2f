/*
 * Burns item trees to optical discs or image files behind a COM interface, with long work on one
 * worker thread. Start claims the single operation slot and runs one of the Run methods, while the
 * caller polls the properties for phase, sectors, path and last error. DetectDrives must fill the
 * drive list before a drive can be read, erased or written, and items must be added before a
 * write. Settings and media state are shared under lock_, driveUse_ keeps the worker and the media
 * watcher off the drive at the same time, and the progress numbers can be read while the worker
 * runs.
 */
#include "suite/QivDiscWriter4Lib/CDataWriter4.h"

#include "suite/QivDiscWriter4Lib/DiscImage.h"
#include "suite/QivDiscWriter4Lib/UdfImage.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <libburn/libburn.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace burn;

namespace {

constexpr const char16_t* kSource = u"QivDiscWriter4Lib.DataWriter4";

// The pause between status polls of an erase or a write. In a write it also bounds how late a
// cancel reaches the drive.
constexpr auto kPoll = std::chrono::milliseconds(5);
// The media watcher looks this often. It sleeps on a condition variable, so shutdown does not have
// to sit the time out.
constexpr auto kMediaWatch = std::chrono::milliseconds(300);

// The length comes from SysStringLen, not from a terminator, so a null character inside the BSTR
// does not cut the text short. A null BSTR counts as empty text.
std::string Narrow(BSTR text)
{
    return Platform::Utf16ToUtf8(text ? std::u16string_view(text, SysStringLen(text))
                                      : std::u16string_view());
}

// Caps at the largest LONG, so a count of 3,000,000,000 reads as 2,147,483,647 and does not wrap
// to a negative number.
LONG ClampLong(int64_t value)
{
    return value > 0x7fffffff ? 0x7fffffff : static_cast<LONG>(value);
}

// libisofs declares the burn source structure of libburn as its own, the same in every field;
// a source it makes is handed to libburn and freed there.
burn::burn_source* ForLibburn(::burn_source* source)
{
    return reinterpret_cast<burn::burn_source*>(source);
}

// A disc type that can be erased and written again.
bool Rewritable(LONG type)
{
    switch (type) {
    case QivDiscCdRw:
    case QivDiscDvdRam:
    case QivDiscDvdPlusRw:
    case QivDiscDvdMinusRw:
    case QivDiscBdRe:
    case QivDiscDvdPlusRwDl:
    case 0x8000: // BD DoubleLayer-RE
        return true;
    // A type not listed counts as one that cannot be written again, and WriteCheck refuses such a
    // disc once it is closed.
    default:
        return false;
    }
}

// Gives up one reference to the source. The signature takes the global type so that it can serve
// as the deleter of the unique_ptr in RunWrite, and null is accepted.
void FreeBurnSource(::burn_source* source)
{
    if (source) {
        burn_source_free(ForLibburn(source));
    }
}

} // namespace

CDataWriter4::CDataWriter4() : events_(this, DIID__IDataWriter4Events)
{
    AddConnectionPoint(&events_);
    // The root of the tree carries the volume label as its source; put_volumeLabel keeps the two
    // in step later.
    tree_.SetRootSource(label_);
    // The writer's parts are classes of their own; without their registration it cannot work,
    // and every operation then ends with the missing part's code.
    const std::pair<const CLSID*, LONG> parts[] = {{&CLSID_QivCoreDW, QivDWErrorCoreDW},
                                                   {&CLSID_QivDataFileCE, QivDWErrorDataFile},
                                                   {&CLSID_QivDataCompressCE, QivDWErrorDataCompress},
                                                   {&CLSID_QivCoreCDFS, QivDWErrorCDFS}};
    // Each part is created and released at once, since it only matters that it can be created. The
    // first one that fails decides the code and ends the loop. The constructor itself does not
    // fail; the code shows up as the result of each operation started later.
    for (const auto& [clsid, code] : parts) {
        IUnknown* part = nullptr;
        if (FAILED(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&part)))) {
            missingPart_ = code;
            break;
        }
        part->Release();
    }
}

CDataWriter4::~CDataWriter4()
{
    // The flag goes up before the joins, so that a write or a compare still running stops early
    // and does not hold the destructor until its end.
    cancel_ = true;
    {
        // Set under watchLock_, so the watcher cannot test the flag, miss the change and then go
        // to sleep after the notify has passed.
        std::lock_guard lock(watchLock_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    // Both threads use this object's members and must be gone before those are destroyed; a
    // std::thread destroyed while joinable also ends the process. The destructor must not run on
    // either thread, because a thread cannot join itself.
    if (watcher_.joinable()) {
        watcher_.join();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

// ---- operations ----

HRESULT CDataWriter4::Start(LONG operation, const char* name, Body body)
{
    // The exchange claims the slot in one step, so of two callers arriving together one gets in
    // and the other is told E_PENDING. A separate test and store would let both through.
    LONG idle = 0;
    if (!operation_.compare_exchange_strong(idle, operation)) {
        return FailCall(E_PENDING, QivDWErrorDriveBusy, std::string(name) + ": another operation runs");
    }
    // The worker sets operation_ to 0 before its thread returns, so the old thread can still be
    // joinable here, and assigning a new thread over a joinable one would end the process.
    if (worker_.joinable()) {
        worker_.join(); // the previous operation has ended; its thread is finishing or done
    }
    // The leftovers of the previous operation go before the thread exists, so a caller polling
    // right after Start does not take them for results of the new one. A cancel flag still set
    // would stop the new operation at once.
    lastError_ = 0;
    phase_ = 0;
    sectorsWritten_ = 0;
    cancel_ = false;
    Log(std::string("start ") + name);
    LONG missing = missingPart_;
    // The name is captured as a bare pointer and read after Start has returned, so callers must
    // pass text that outlives the worker, as the literals in this class do. The body is moved in,
    // and what it captures by value lives as long as the thread.
    worker_ = std::thread([this, name, missing, body = std::move(body)] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Outcome outcome;
        // A missing part is reported like any other failed operation: Start still returns S_OK and
        // the code appears once the operation has ended.
        if (missing) {
            outcome = {missing, "a part of the writer is not registered"};
        } else {
            // Held for the whole body, so the media watcher cannot open the drive in the middle of
            // it. If the watcher is just reading the medium, the operation waits for that read to
            // end.
            std::lock_guard use(driveUse_);
            try {
                outcome = body();
            } catch (const std::exception& e) {
                // An exception leaving a thread function would end the process, so it is turned
                // into an operation error with its text.
                outcome = {QivDWErrorOperation, e.what()};
            }
        }
        Log(std::string("end ") + name + (outcome.code ? " error " + std::to_string(outcome.code) : "") +
            (outcome.text.empty() ? "" : ": " + outcome.text));
        {
            std::lock_guard lock(lock_);
            lastErrorText_ = outcome.text;
            processingPath_.clear();
        }
        lastError_ = outcome.code;
        // A cancelled operation ends in the cancel phase, so that a caller polling after a quick
        // end still sees that it was cancelled rather than taking it for a finished one.
        phase_ = cancel_ ? QivDWPhaseCancel : 0;
        // Released last: a caller that polls until the operation reads 0 then finds code, text and
        // phase in place. From here on another Start can claim the slot, and it joins this thread
        // before it resets anything.
        operation_ = 0;
        CoUninitialize();
    });
    return S_OK;
}

// Records a refused or failed call in the log, in the last error text and in the COM error
// description, then hands hr back so that a caller can return it in one statement. It takes lock_
// itself, here and in Log, so it is called with that lock released.
HRESULT CDataWriter4::FailCall(HRESULT hr, LONG code, const std::string& text)
{
    Log("error " + std::to_string(code) + ": " + text);
    {
        std::lock_guard lock(lock_);
        lastErrorText_ = text;
    }
    // While an operation runs, the last error code belongs to that operation; a call refused in
    // the meantime must not overwrite it.
    if (operation_ == 0) {
        lastError_ = code;
    }
    Com::SetErrorDescription(kSource, Platform::Utf8ToUtf16(text));
    return hr;
}

void CDataWriter4::Log(const std::string& line)
{
    std::string name;
    {
        // The settings are copied under lock_ and the file is written under logLock_ alone, so a
        // slow log disk does not hold up callers reading properties.
        std::lock_guard lock(lock_);
        if (!logEnabled_ || logName_.empty()) {
            return;
        }
        name = logName_;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::lock_guard lock(logLock_);
    // The file is opened and closed for each line, so a line is on its way to the system as soon
    // as it is logged and a changed log name takes effect with the next one. If the file cannot be
    // opened, the line is dropped and the operation goes on.
    if (std::FILE* file = std::fopen(name.c_str(), "a")) {
        std::fprintf(file, "%s %s\n", stamp, line.c_str());
        std::fclose(file);
    }
}

void CDataWriter4::SetPhase(LONG phase)
{
    // The polling loops set the same phase again at every turn; the exchange tells whether it
    // really changed, so a phase is logged once and not every 5 ms.
    if (phase_.exchange(phase) != phase) {
        Log("phase " + std::to_string(phase));
    }
}

// Must be called with lock_ held. The pointer leads into drives_, which RunDetect replaces, so
// code that goes on without the lock copies the entry first. With an empty list, index 0 is
// already out of range and the result is null.
const DiscDrives::DriveInfo* CDataWriter4::CurrentDrive() const
{
    if (driveNum_ < 0 || static_cast<size_t>(driveNum_) >= drives_.size()) {
        return nullptr;
    }
    return &drives_[driveNum_];
}

// Reads the medium afresh and publishes it in media_ for the property getters. The slow reading
// happens without lock_, which is taken just to fetch the limit and to store the result. Callers
// own driveUse_ but not lock_. An optical drive that cannot be opened leaves media_ empty, so no
// stale disc is shown.
CDataWriter4::Outcome CDataWriter4::ReadMedia(const DiscDrives::DriveInfo& drive)
{
    DiscDrives::Media media;
    if (drive.image) {
        int64_t limit = 0;
        {
            std::lock_guard lock(lock_);
            limit = sizeLimitBytes_;
        }
        media = DiscDrives::ReadImage(drive.address, limit);
    } else {
        std::string error;
        auto grabbed = DiscDrives::Grabbed::Open(drive.address, &error);
        if (!grabbed) {
            std::lock_guard lock(lock_);
            media_ = {};
            return {QivDWErrorOpenDrive, error};
        }
        media = DiscDrives::ReadOptical(grabbed->Drive());
    }
    std::lock_guard lock(lock_);
    media_ = media;
    // Another medium may offer fewer speeds, so the chosen index is pulled back into the list:
    // index 5 with 3 speeds becomes 2, and with no speeds it becomes 0.
    if (static_cast<size_t>(speedNum_) >= media_.speeds.size()) {
        speedNum_ = media_.speeds.empty() ? 0 : static_cast<SHORT>(media_.speeds.size() - 1);
    }
    return {};
}

// Lists the optical drives first and the registered image files after them, so with one drive and
// one image the drive has number 0 and the image number 1. The selection goes back to 0 and the
// first entry's medium is read at once.
CDataWriter4::Outcome CDataWriter4::RunDetect()
{
    std::vector<DiscDrives::DriveInfo> drives = DiscDrives::ScanOptical();
    std::vector<std::string> images;
    {
        std::lock_guard lock(lock_);
        images = imageFiles_;
    }
    for (const auto& path : images) {
        drives.push_back(DiscDrives::ImageDrive(path));
    }
    for (const auto& drive : drives) {
        Log("drive " + drive.address + " (" + drive.vendor + " " + drive.model + ")");
    }
    {
        // List, selection and medium change under one lock, so a getter cannot see the new list
        // with an index or a disc that belonged to the old one.
        std::lock_guard lock(lock_);
        drives_ = drives;
        driveNum_ = 0;
        media_ = {};
    }
    if (drives.empty()) {
        return {QivDWErrorNoDrives, "no drive found"};
    }
    return ReadMedia(drives.front());
}

// Having no drive is no error here, unlike for an eject or an erase: the medium is simply emptied
// and the operation ends well.
CDataWriter4::Outcome CDataWriter4::RunRefresh()
{
    DiscDrives::DriveInfo drive;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* current = CurrentDrive();
        if (!current) {
            media_ = {};
            return {};
        }
        drive = *current;
    }
    return ReadMedia(drive);
}

CDataWriter4::Outcome CDataWriter4::RunEject()
{
    DiscDrives::DriveInfo drive;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* current = CurrentDrive();
        if (!current) {
            return {QivDWErrorNoDrives, "no drive"};
        }
        drive = *current;
    }
    if (drive.image) {
        return {}; // an image file has no tray
    }
    std::string error;
    auto grabbed = DiscDrives::Grabbed::Open(drive.address, &error);
    if (!grabbed) {
        return {QivDWErrorOpenDrive, error};
    }
    // This only asks for the eject, which happens when the drive is given back by the reset that
    // follows. The medium is therefore cleared after that, without another read.
    grabbed->EjectOnRelease();
    grabbed.reset();
    std::lock_guard lock(lock_);
    media_ = {};
    return {};
}

CDataWriter4::Outcome CDataWriter4::RunErase(bool quick)
{
    DiscDrives::DriveInfo drive;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* current = CurrentDrive();
        if (!current) {
            return {QivDWErrorNoDrives, "no drive"};
        }
        drive = *current;
    }
    if (drive.image) {
        // An erased image is an empty file, put in place whole like every write of an image.
        std::error_code ec;
        // An image that does not exist yet already counts as erased and is not created here.
        if (std::filesystem::exists(drive.address, ec)) {
            int error = 0;
            if (!Platform::AtomicFile::WriteWhole(drive.address, "", Platform::AtomicFile::kDefaultMode,
                                                  &error)) {
                return {QivDWErrorOperation,
                        "the image cannot be emptied: " + std::string(std::strerror(error))};
            }
        }
        return ReadMedia(drive);
    }
    std::string error;
    auto grabbed = DiscDrives::Grabbed::Open(drive.address, &error);
    if (!grabbed) {
        return {QivDWErrorOpenDrive, error};
    }
    burn_drive* d = grabbed->Drive();
    {
        std::lock_guard lock(DiscDrives::DriveLock());
        // libburn starts the erase and returns, and the loop below waits for the drive to become
        // idle. DriveLock is held for single library calls and not across the sleep.
        burn_disc_erase(d, quick ? 1 : 0);
    }
    burn_progress progress{};
    for (;;) {
        burn_drive_status status;
        {
            std::lock_guard lock(DiscDrives::DriveLock());
            status = burn_drive_get_status(d, &progress);
        }
        if (status == BURN_DRIVE_IDLE) {
            break;
        }
        // The drive's count can read 0 for a moment between its steps; what was written stays.
        sectorsWritten_ = std::max<LONG>(sectorsWritten_.load(), progress.sector);
        std::this_thread::sleep_for(kPoll);
    }
    // The verdict and the message are taken before the medium is read again, so that they speak of
    // the erase. The fresh medium is stored even after a failure, since the disc may have changed
    // all the same.
    bool ok = burn_drive_wrote_well(d);
    std::string message = DiscDrives::TakeMessage();
    DiscDrives::Media media = DiscDrives::ReadOptical(d);
    {
        std::lock_guard lock(lock_);
        media_ = media;
    }
    if (!ok) {
        return {QivDWErrorOperation, "the disc was not erased" + (message.empty() ? "" : ": " + message)};
    }
    return {};
}

// For a write that does not fit, the two figures cannot come out equal. With 513 sectors needed
// and 512 held, the text says 2 MB against 1 MB, where rounding both down would give 1 MB for
// each.
std::string CDataWriter4::RoomText(int64_t neededSectors, int64_t heldSectors)
{
    // 512 sectors of 2,048 bytes make a MiB; what is needed is rounded up, what is held down.
    return "the files need " + std::to_string((neededSectors + 511) / 512) + " MB, the disc holds " +
           std::to_string(heldSectors / 512) + " MB";
}

// Must be called with lock_ held, as it reads the drive list, the medium and the tree. The checks
// run from the drive to the tree, the medium and the size; the first obstacle is returned, and
// empty text means that none was found.
std::string CDataWriter4::WriteCheck() const
{
    const DiscDrives::DriveInfo* drive = CurrentDrive();
    if (!drive) {
        return "there is no drive";
    }
    if (!drive->writes) {
        return "the drive " + drive->address + " has no write method: it writes no disc";
    }
    if (tree_.Empty()) {
        return "there are no files to burn";
    }
    // A value of 0 means that the room is not known and skips the size test at the end. RunWrite
    // compares the size with the medium again before it writes.
    int64_t held = media_.capacitySectors;
    if (drive->image) {
        // An image file is measured anew at each check, while an optical disc is judged by what
        // was last read into media_.
        held = DiscDrives::ReadImage(drive->address, sizeLimitBytes_).capacitySectors;
    } else if (media_.discType == 0) {
        return "there is no disc in the drive";
    } else if (media_.state == QivDiscStateClosed && !Rewritable(media_.discType)) {
        return "the disc is closed and cannot be erased";
    }
    // The whole image is laid out just to learn its size; its source is then freed without being
    // read.
    DiscImage::Built built;
    std::string error;
    if (!BuildImage(label_, &built, &error)) {
        return error;
    }
    FreeBurnSource(built.source);
    // A closed rewritable disc tells its room only once erased: its whole capacity is taken then.
    if (held > 0 && built.sectors > held) {
        return RoomText(built.sectors, held);
    }
    return {};
}

// Takes a copy of the settings, lays out the image, checks the room and then writes, either into a
// file through WriteImageFile or to a disc through libburn. Both ways end in Written. Property
// changes made after the copy do not reach the write that is running.
CDataWriter4::Outcome CDataWriter4::RunWrite()
{
    SetPhase(QivDWPhaseDetectMethod);
    DiscDrives::DriveInfo drive;
    std::string label;
    bool closeDisc = true;
    bool verify = false;
    LONG speed = 0;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* current = CurrentDrive();
        if (!current) {
            return {QivDWErrorNoDrives, "no drive"};
        }
        drive = *current;
        label = label_;
        // The value 3 alone leaves the disc open for a further session; any other number closes
        // it.
        closeDisc = writeClosed_ != 3;
        verify = verifyAfterWrite_;
        // Without a known speed list the speed stays 0, which libburn takes as the fastest
        // possible.
        if (static_cast<size_t>(speedNum_) < media_.speeds.size()) {
            speed = media_.speeds[speedNum_];
        }
    }
    // The tree's structure stays as it is while an operation runs (item changes are refused),
    // so the worker reads it without the lock.
    if (tree_.Empty()) {
        return {QivDWErrorTreeEmpty, "Tree is empty."};
    }

    SetPhase(QivDWPhaseOpenSession);
    DiscImage::Built built;
    std::string error;
    bool made = false;
    {
        // The lock is needed although the tree stands still, because BuildImage also reads the
        // file system and the UDF revision, which can be set at any time.
        std::lock_guard lock(lock_);
        made = BuildImage(label, &built, &error);
    }
    if (!made) {
        return {QivDWErrorNoData, error};
    }
    // Frees the source on every early return below. A libburn track that is given the source holds
    // a reference of its own, so both sides can let go separately.
    std::unique_ptr<::burn_source, void (*)(::burn_source*)> source(built.source, FreeBurnSource);
    // While the write runs, get_volumeImageSizeSectors answers with this number and does not lay
    // the tree out again.
    sectorsEstimated_ = ClampLong(built.sectors);
    // Where each file's data lies, to name the file being written.
    const std::vector<DiscImage::PlacedFile> placed = built.files;

    if (drive.image) {
        int64_t limit = 0;
        {
            std::lock_guard lock(lock_);
            limit = sizeLimitBytes_;
        }
        const DiscDrives::Media media = DiscDrives::ReadImage(drive.address, limit);
        // The room is checked before the scratch file is opened, so an image that is too large
        // fails without writing anything.
        if (built.sectors > media.capacitySectors) {
            return {QivDWErrorNoSpace, RoomText(built.sectors, media.capacitySectors)};
        }
        Platform::AtomicFile image;
        if (!image.Open(drive.address)) {
            return {QivDWErrorOperation,
                    "no scratch file beside the image: " + std::string(std::strerror(image.HostError()))};
        }
        // An image file needs no drive: the image goes straight into the file, and it is
        // complete once written, holding no further session whatever the caller asked of a disc.
        Outcome written = WriteImageFile(built, image);
        // A cancelled write comes back with code 0, so the code alone is not enough: without the
        // test of cancel_ it would go on to be verified and counted as written.
        if (written.code || cancel_) {
            return cancel_ ? Outcome{0, "cancelled"} : written;
        }
        return Written(built, drive, verify);
    }
    auto grabbed = DiscDrives::Grabbed::Open(drive.address, &error);
    if (!grabbed) {
        return {QivDWErrorOpenDrive, error};
    }
    burn_drive* d = grabbed->Drive();
    // The medium is read from the drive just opened and not taken from media_, which may describe
    // a disc that has since been changed.
    const DiscDrives::Media media = DiscDrives::ReadOptical(d);
    // A closed disc is refused even when it is rewritable. The write does not erase by itself; the
    // caller runs EraseStart first.
    if (media.state != QivDiscStateEmpty && media.state != QivDiscStateOpen) {
        return {QivDWErrorIncompatibleDisc, "the disc is neither blank nor open for another session"};
    }
    if (built.sectors > media.capacitySectors) {
        return {QivDWErrorNoSpace, RoomText(built.sectors, media.capacitySectors)};
    }

    // libburn wants a disc holding a session holding a track. All of it, the source included, must
    // be set up before the write type is chosen, since that choice looks at the finished disc.
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_track* track = burn_track_create();
    burn_disc_add_session(disc, session, BURN_POS_END);
    // One data track in mode 1, with no offset and no tail, and with the last sector padded if the
    // source ends inside it.
    burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
    burn_track_set_source(track, ForLibburn(source.get()));
    burn_session_add_track(session, track, BURN_POS_END);
    burn_write_opts* opts = burn_write_opts_new(d);
    burn_write_opts_set_perform_opc(opts, 0);
    // Multi-session on keeps the disc appendable; off finishes it with this session.
    burn_write_opts_set_multi(opts, closeDisc ? 0 : 1);
    burn_write_opts_set_underrun_proof(opts, 1);
    char reasons[BURN_REASONS_LEN] = {};
    // Shared by the exit without a write method and the normal end. Once burn_disc_write has been
    // called it must wait until the drive is idle, because libburn's own thread works with these
    // objects.
    auto freeAll = [&] {
        burn_write_opts_free(opts);
        burn_track_free(track);
        burn_session_free(session);
        burn_disc_free(disc);
    };
    if (burn_write_opts_auto_write_type(opts, disc, reasons, 0) == BURN_WRITE_NONE) {
        freeAll();
        return {58, std::string("no write method for this medium: ") + reasons};
    }
    burn_drive_set_speed(d, 0, speed);

    SetPhase(QivDWPhasePrepareFiles);
    {
        // Names the first file before any sector count arrives, so a caller does not see an empty
        // path while the drive gets ready.
        std::lock_guard lock(lock_);
        processingPath_ = placed.empty() ? std::string() : placed.front().source;
    }
    {
        std::lock_guard lock(DiscDrives::DriveLock());
        // Returns as soon as libburn has started its writing thread; the outcome is known when the
        // loop below sees the drive idle.
        burn_disc_write(opts, disc);
    }
    // The data goes out from here on; a small write may end before a poll sees it running.
    SetPhase(QivDWPhaseWriteFiles);
    bool cancelled = false;
    burn_progress progress{};
    for (;;) {
        burn_drive_status status;
        {
            std::lock_guard lock(DiscDrives::DriveLock());
            status = burn_drive_get_status(d, &progress);
        }
        if (status == BURN_DRIVE_IDLE) {
            break;
        }
        // The local flag sends the cancel to the drive once. The loop then keeps polling until the
        // drive is idle, since nothing may be freed before that, and the tests below leave the
        // phase at cancel.
        if (cancel_ && !cancelled) {
            cancelled = true;
            SetPhase(QivDWPhaseCancel);
            std::lock_guard lock(DiscDrives::DriveLock());
            burn_drive_cancel(d);
        }
        if (!cancelled && status == BURN_DRIVE_WRITING) {
            ShowProgress(placed, progress.sector);
        } else if (!cancelled &&
                   (status == BURN_DRIVE_CLOSING_SESSION || status == BURN_DRIVE_CLOSING_TRACK)) {
            SetPhase(QivDWPhaseCloseSession);
        }
        std::this_thread::sleep_for(kPoll);
    }
    // Asked while the drive is still held and before its objects are freed. A cancelled write does
    // not count as good, whatever the drive says.
    bool ok = burn_drive_wrote_well(d) && !cancelled;
    std::string message = DiscDrives::TakeMessage();
    freeAll();
    // The drive must be given back before Written runs, because verifying and reading the medium
    // each open it again.
    grabbed.reset();
    source.reset();
    if (cancelled) {
        return {0, "cancelled"};
    }
    if (!ok) {
        return {QivDWErrorWrite, "the write failed" + (message.empty() ? "" : ": " + message)};
    }
    SetPhase(QivDWPhaseCloseSession);
    return Written(built, drive, verify);
}

// The common end of an image write and a disc write. It sets the sector count to the full size,
// since the last poll may have fallen short of it, then verifies if asked and refreshes the
// medium. An optical drive must have been released by the caller.
CDataWriter4::Outcome CDataWriter4::Written(const DiscImage::Built& built, const DiscDrives::DriveInfo& drive,
                                            bool verify)
{
    sectorsWritten_ = ClampLong(built.sectors);
    if (verify) {
        SetPhase(QivDWPhaseVerify);
        Outcome compared = CompareWith(drive);
        if (compared.code || cancel_) {
            // Cancel goes first: a compare broken off by it comes back with an error code that
            // says nothing about the disc.
            return cancel_ ? Outcome{0, "cancelled"} : compared;
        }
    }
    // The result is not passed on, because the write itself has succeeded by now; if the read
    // fails, the medium just shows as empty.
    ReadMedia(drive);
    return {};
}

void CDataWriter4::ShowProgress(const std::vector<DiscImage::PlacedFile>& placed, int64_t sector)
{
    // The drive's count can read 0 for a moment between its steps; what was written stays.
    sectorsWritten_ = std::max<LONG>(sectorsWritten_.load(), ClampLong(sector));
    // Finds the first file whose end lies beyond the sector, which needs the list in disc order.
    // With files at 100 to 109 and 110 to 114, sector 109 gives the first, 110 the second, and 50
    // the first as the next to come. From 115 on there is no match and the last path stays.
    auto file =
        std::upper_bound(placed.begin(), placed.end(), sector,
                         [](int64_t at, const DiscImage::PlacedFile& f) { return at < f.start + f.sectors; });
    if (file != placed.end()) {
        std::lock_guard lock(lock_);
        processingPath_ = file->source;
    }
}

// Fills the opened file and either commits or abandons it. For a regular file the old image stays
// in place until Commit, so an error or a cancel before that costs nothing but the scratch data.
CDataWriter4::Outcome CDataWriter4::WriteImageFile(const DiscImage::Built& built, Platform::AtomicFile& image)
{
    SetPhase(QivDWPhasePrepareFiles);
    {
        std::lock_guard lock(lock_);
        processingPath_ = built.files.empty() ? std::string() : built.files.front().source;
    }
    SetPhase(QivDWPhaseWriteFiles);
    // A target written in place (a device) has no file of its own to flush window by window.
    struct stat info
    {
    };
    const bool regular = ::fstat(image.Descriptor(), &info) == 0 && S_ISREG(info.st_mode);
    // The sink reports the bytes written so far, which become sectors here: 1,048,576 bytes are
    // sector 512. Returning false stops WriteImage, and that is how a cancel gets into the running
    // write.
    DiscImage::FileSink sink(image.Descriptor(), regular, [&](uint64_t bytes) {
        ShowProgress(built.files, static_cast<int64_t>(bytes / DiscImage::kSectorBytes));
        return !cancel_;
    });
    std::string error;
    if (!DiscImage::WriteImage(built, sink, &error)) {
        image.Abandon();
        // A stop asked for by the callback looks like a failed write, so the flag decides which of
        // the two is reported.
        if (cancel_) {
            SetPhase(QivDWPhaseCancel);
            return {0, "cancelled"};
        }
        return {QivDWErrorWrite, "the write failed: " + error};
    }
    SetPhase(QivDWPhaseCloseSession);
    // The flush before the rename: a cancel that comes while the disk catches up still keeps the
    // old image.
    if (regular && ::fdatasync(image.Descriptor()) != 0) {
        // Saved first, since the system calls made while abandoning the file may overwrite errno.
        const int why = errno;
        image.Abandon();
        return {QivDWErrorWrite, "the write failed: " + std::string(std::strerror(why))};
    }
    // The last point at which a cancel still keeps the old image; the commit below puts the new
    // one in its place.
    if (cancel_) {
        image.Abandon();
        SetPhase(QivDWPhaseCancel);
        return {0, "cancelled"};
    }
    if (!image.Commit()) {
        return {QivDWErrorWrite,
                "the image cannot be put in place: " + std::string(std::strerror(image.HostError()))};
    }
    return {};
}

// Reads the medium back sector by sector through a small reader, so that the same comparison
// serves an image file and a disc. The tree is read without the lock, because items cannot be
// added or deleted while an operation runs.
CDataWriter4::Outcome CDataWriter4::CompareWith(const DiscDrives::DriveInfo& drive)
{
    std::string label;
    {
        std::lock_guard lock(lock_);
        label = label_;
    }
    std::string difference;
    bool same = false;
    if (drive.image) {
        std::ifstream in(drive.address, std::ios::binary);
        if (!in) {
            return {QivDWErrorVerify, "the image cannot be read"};
        }
        // A cancel makes the read fail, which ends up as a difference in the result. Written
        // therefore looks at cancel_ before it uses the code.
        DiscImage::SectorReader reader = [&](uint32_t lba, uint8_t* buffer) {
            if (cancel_) {
                return false;
            }
            // A read that ran past the end leaves the stream in a failed state, in which later
            // seeks would do nothing. Sector 16 is then sought at byte 32,768, and anything short
            // of a whole sector counts as unreadable.
            in.clear();
            in.seekg(static_cast<std::streamoff>(lba) * DiscImage::kSectorBytes);
            in.read(reinterpret_cast<char*>(buffer), DiscImage::kSectorBytes);
            return in.gcount() == DiscImage::kSectorBytes;
        };
        same = DiscImage::Compare(reader, tree_, label, &difference);
    } else {
        std::string error;
        auto grabbed = DiscDrives::Grabbed::Open(drive.address, &error);
        if (!grabbed) {
            return {QivDWErrorOpenDrive, error};
        }
        burn_drive* d = grabbed->Drive();
        DiscImage::SectorReader reader = [&](uint32_t lba, uint8_t* buffer) {
            if (cancel_) {
                return false;
            }
            off_t count = 0;
            // Taken for each sector and not for the whole compare, so other users of libburn get
            // their turn between two reads. A partly read sector counts as a failure.
            std::lock_guard lock(DiscDrives::DriveLock());
            return burn_read_data(d, static_cast<off_t>(lba) * DiscImage::kSectorBytes,
                                  reinterpret_cast<char*>(buffer), DiscImage::kSectorBytes, &count, 1) > 0 &&
                   count == DiscImage::kSectorBytes;
        };
        same = DiscImage::Compare(reader, tree_, label, &difference);
    }
    if (!same) {
        return {QivDWErrorVerify, "the disc differs from the files: " + difference};
    }
    Log("verification: the disc matches the files");
    return {};
}

// Works without a write before it: the medium in the current drive is compared with the tree and
// the label as they are now.
CDataWriter4::Outcome CDataWriter4::RunVerify()
{
    DiscDrives::DriveInfo drive;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* current = CurrentDrive();
        if (!current) {
            return {QivDWErrorNoDrives, "no drive"};
        }
        drive = *current;
    }
    SetPhase(QivDWPhaseVerify);
    return CompareWith(drive);
}

void CDataWriter4::WatchMedia(MediaSignature last)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock wait(watchLock_);
    while (!watchStop_) {
        // Gives up watchLock_ while it sleeps and takes it again on waking; the predicate covers
        // wakeups that have no cause.
        watchWake_.wait_for(wait, kMediaWatch, [&] { return watchStop_; });
        if (watchStop_) {
            break;
        }
        // Let go during the look at the drive, which can take long, so that the destructor can set
        // its flag and StartReciveMediaChange can return.
        wait.unlock();
        bool changed = false;
        // Tried and not waited for: if an operation has the drive, this look is skipped. The test
        // of operation_ covers the moment between Start claiming the slot and the worker taking
        // driveUse_.
        std::unique_lock use(driveUse_, std::try_to_lock);
        if (use.owns_lock() && operation_ == 0) {
            DiscDrives::DriveInfo drive;
            bool have = false;
            {
                std::lock_guard lock(lock_);
                if (const DiscDrives::DriveInfo* current = CurrentDrive()) {
                    drive = *current;
                    have = true;
                }
            }
            if (have) {
                ReadMedia(drive);
                std::lock_guard lock(lock_);
                // The drive's address is part of the comparison, so choosing another drive counts
                // as a change too. The last signature is kept while an operation runs, so an eject
                // or a write that changed the disc is reported by the first look after it.
                MediaSignature now{drive.address, media_.discType, media_.state, media_.usedBytes};
                changed = now != last;
                last = now;
            }
        }
        // Released before the event is fired, so a handler may start an operation and even wait
        // for it; with driveUse_ still held, that worker could not begin.
        if (use.owns_lock()) {
            use.unlock();
        }
        if (changed) {
            Log("media change");
            events_.Fire(DISPID_OnMediaChange);
        }
        wait.lock();
    }
    CoUninitialize();
}

// ---- methods ----

HRESULT CDataWriter4::DetectDrives()
{
    // This and the other methods that call Start return once the worker has been launched. S_OK
    // says nothing about the outcome, which is read from the last error after the operation has
    // gone back to 0.
    return Start(QivDWOperationDrive, "drive detection", [this] { return RunDetect(); });
}

HRESULT CDataWriter4::StartReciveMediaChange()
{
    // A change is told against what the caller has seen of the medium so far.
    MediaSignature seen;
    {
        std::lock_guard lock(lock_);
        const DiscDrives::DriveInfo* drive = CurrentDrive();
        seen = {drive ? drive->address : std::string(), media_.discType, media_.state, media_.usedBytes};
    }
    std::lock_guard lock(watchLock_);
    // A second call finds the watcher running and changes nothing. The thread then lives until the
    // object is destroyed.
    if (!watcher_.joinable()) {
        watcher_ = std::thread([this, seen] { WatchMedia(seen); });
    }
    return S_OK;
}

HRESULT CDataWriter4::Refresh()
{
    return Start(QivDWOperationDrive, "refresh", [this] { return RunRefresh(); });
}

HRESULT CDataWriter4::Eject()
{
    return Start(QivDWOperationDrive, "eject", [this] { return RunEject(); });
}

HRESULT CDataWriter4::TrayUnlock()
{
    return S_OK;
}

HRESULT CDataWriter4::WriteStart()
{
    return Start(QivDWOperationWrite, "write", [this] { return RunWrite(); });
}

HRESULT CDataWriter4::WriteCancel()
{
    // Raises a flag for whichever operation runs, not just a write. Writing and comparing look at
    // it; an erase, an eject or a drive read runs to its own end and merely finishes in the cancel
    // phase. When idle, the call does nothing.
    if (operation_ != 0) {
        Log("cancel");
        cancel_ = true;
    }
    return S_OK;
}

HRESULT CDataWriter4::EraseStart(LONG mode)
{
    // Mode 0 erases the whole disc, any other number quickly.
    return Start(QivDWOperationErase, "erase", [this, mode] { return RunErase(mode != 0); });
}

HRESULT CDataWriter4::VerifyStart()
{
    return Start(QivDWOperationVerify, "verify", [this] { return RunVerify(); });
}

HRESULT CDataWriter4::DetectWriteSpeedsSet()
{
    // The speeds are read together with the rest of the medium, so this is the same work as a
    // refresh.
    return Start(QivDWOperationDrive, "speed detection", [this] { return RunRefresh(); });
}

// The size, the write check and the write all lay out the tree through here, so they agree on the
// number of sectors. Callers hold lock_, and on success they own built->source and must free it.
bool CDataWriter4::BuildImage(const std::string& label, DiscImage::Built* built, std::string* error) const
{
    // A DVD-Video disc is read by players through UDF 1.02, whatever revision was asked for; the
    // Blu-ray file system (also the data disc's UDF bridge) takes the asked revision, 2.50 when
    // none was; every other file system is ISO 9660 with Joliet and Rock Ridge names.
    if (fileSystem_ == QivFileSystemDvdVideo) {
        return UdfImage::Build(tree_, label, {102, true}, built, error);
    }
    if (fileSystem_ == QivFileSystemBluRay) {
        return UdfImage::Build(tree_, label, {udfVersion_ ? udfVersion_ : 250, false}, built, error);
    }
    return DiscImage::Build(tree_, label, built, error);
}

DiscLayout CDataWriter4::Layout() const
{
    // Falls back to the data layout for any other number, in step with the last case of
    // BuildImage.
    return fileSystem_ == QivFileSystemDvdVideo ? DiscLayout::DvdVideo
           : fileSystem_ == QivFileSystemBluRay ? DiscLayout::BluRay
                                                : DiscLayout::Data;
}

HRESULT CDataWriter4::ItemAdd(BSTR path)
{
    if (operation_ != 0) {
        return FailCall(E_PENDING, QivDWErrorDriveBusy,
                        "the item tree cannot change while an operation runs");
    }
    std::string error;
    LONG code = 0;
    {
        std::lock_guard lock(lock_);
        code = tree_.Add(Narrow(path), Layout(), &error);
    }
    // Written on success as well, so a good add clears the error left by an earlier call.
    lastError_ = code;
    if (code) {
        return FailCall(E_FAIL, code, error);
    }
    Log("item " + Narrow(path));
    return S_OK;
}

HRESULT CDataWriter4::ItemDeleteAll()
{
    if (operation_ != 0) {
        return FailCall(E_PENDING, QivDWErrorDriveBusy,
                        "the item tree cannot change while an operation runs");
    }
    std::lock_guard lock(lock_);
    tree_.Clear();
    lastError_ = 0;
    return S_OK;
}

// The cursor moves return S_FALSE, a success code, when there is nowhere to go, so a caller can
// walk the tree until it sees that. They are allowed during an operation, and then leave the last
// error to the worker.
#define QIV_ITEM_MOVE(NAME, CALL)                                                                            \
    HRESULT CDataWriter4::NAME()                                                                             \
    {                                                                                                        \
        std::lock_guard lock(lock_);                                                                         \
        LONG code = tree_.CALL();                                                                            \
        if (operation_ == 0) {                                                                               \
            lastError_ = code;                                                                               \
        }                                                                                                    \
        return code ? S_FALSE : S_OK;                                                                        \
    }

QIV_ITEM_MOVE(ItemMoveToRoot, MoveToRoot)
QIV_ITEM_MOVE(ItemMoveToChild, MoveToChild)
QIV_ITEM_MOVE(ItemMoveToNext, MoveToNext)
QIV_ITEM_MOVE(ItemMoveToParent, MoveToParent)
#undef QIV_ITEM_MOVE

HRESULT CDataWriter4::ItemMoveToID(LONG id)
{
    std::lock_guard lock(lock_);
    LONG code = tree_.MoveToID(id);
    if (operation_ == 0) {
        lastError_ = code;
    }
    return code ? S_FALSE : S_OK;
}

HRESULT CDataWriter4::SetAdditionalParam(BSTR name, VARIANT value)
{
    std::u16string key = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    Com::Variant converted;
    // The caller's value is converted and not matched by type, so a script may pass the text 250
    // where a number is wanted. A failed conversion sets hr, and all such cases meet in the one
    // message at the end.
    auto number = [&](VARTYPE vt) { return SUCCEEDED(VariantChangeType(&converted, &value, 0, vt)); };
    HRESULT hr = S_OK;
    if (key == u"UDFVersion") {
        if (!number(VT_I4)) {
            hr = E_INVALIDARG;
        } else if (converted.lVal != 0 && !UdfImage::IsRevision(converted.lVal)) {
            // The revision is split into digits for the message: 205 gives 2, 0 and 5, shown as
            // 2.05. The value 0 is accepted and stands for no choice, which BuildImage turns into
            // 2.50 for the Blu-ray file system.
            return FailCall(E_INVALIDARG, QivDWErrorInvalidParam,
                            "UDF " + std::to_string(converted.lVal / 100) + "." +
                                std::to_string(converted.lVal % 100 / 10) +
                                std::to_string(converted.lVal % 10) +
                                " cannot be written: the writer writes UDF 1.02, 1.50, 2.00, 2.01, 2.50 and "
                                "2.60");
        } else {
            std::lock_guard lock(lock_);
            udfVersion_ = converted.lVal;
        }
    } else if (key == u"cdVerification") {
        if (!number(VT_BOOL)) {
            hr = E_INVALIDARG;
        } else {
            std::lock_guard lock(lock_);
            verifyAfterWrite_ = converted.boolVal != VARIANT_FALSE;
        }
    } else if (key == u"Image File") {
        if (!number(VT_BSTR) || SysStringLen(converted.bstrVal) == 0) {
            hr = E_INVALIDARG;
        } else {
            std::string path = Narrow(converted.bstrVal);
            std::lock_guard lock(lock_);
            // A path given twice is kept once, or the image would show up as two drives. A new
            // path becomes a drive with the next DetectDrives, which builds the list.
            if (std::find(imageFiles_.begin(), imageFiles_.end(), path) == imageFiles_.end()) {
                imageFiles_.push_back(path);
            }
        }
    } else if (key == u"Image Size Limit") {
        if (!number(VT_I8) || converted.llVal < 0) {
            hr = E_INVALIDARG;
        } else {
            std::lock_guard lock(lock_);
            sizeLimitBytes_ = converted.llVal;
        }
    } else if (key == u"CD File Time" || key == u"CD File Replace Mode") {
        if (!number(VT_I4)) {
            hr = E_INVALIDARG;
        } else {
            std::lock_guard lock(lock_);
            // Kept under its own name, just to be handed back by GetAdditionalParam.
            numberParams_[key] = converted.lVal;
        }
    } else {
        return FailCall(E_INVALIDARG, QivDWErrorInvalidParam, "unknown parameter \"" + Narrow(name) + "\"");
    }
    if (FAILED(hr)) {
        return FailCall(hr, QivDWErrorInvalidParam,
                        "the value of \"" + Narrow(name) + "\" has the wrong type");
    }
    return S_OK;
}

HRESULT CDataWriter4::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    // Done first, so the caller gets an empty variant if the name turns out to be unknown. The old
    // content is not released, so the variant passed in must not own anything.
    VariantInit(value);
    std::u16string key = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    std::lock_guard lock(lock_);
    if (key == u"Support Joliet") {
        // Joliet names are always written, beside Rock Ridge on a data disc; 0 keeps a data
        // disc on that file system rather than switching it to a UDF bridge.
        value->vt = VT_I4;
        value->lVal = 0;
    } else if (key == u"UDFVersion") {
        value->vt = VT_I4;
        value->lVal = udfVersion_;
    } else if (key == u"cdVerification") {
        value->vt = VT_BOOL;
        value->boolVal = verifyAfterWrite_ ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (key == u"Image Size Limit") {
        value->vt = VT_I8;
        value->llVal = sizeLimitBytes_;
    } else if (key == u"Left Out Items") {
        // What the item adds since the tree was last emptied left out, one line per item.
        std::string lines;
        for (const std::string& line : tree_.LeftOut()) {
            lines += (lines.empty() ? "" : "\n") + line;
        }
        const std::u16string text = Platform::Utf8ToUtf16(lines);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (key == u"Write Check") {
        // What would keep the tree from being written to the current medium once it is erased:
        // empty when nothing does, else the cause. Asked before an erase, so that nothing is
        // thrown away for a write that cannot succeed.
        const std::u16string text = Platform::Utf8ToUtf16(WriteCheck());
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (key == u"Last Error Text") {
        value->vt = VT_BSTR;
        std::u16string text = Platform::Utf8ToUtf16(lastErrorText_);
        value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (auto it = numberParams_.find(key); it != numberParams_.end()) {
        // These numbers exist once they have been set; before that the name ends in the unknown
        // parameter error below.
        value->vt = VT_UI4;
        value->ulVal = static_cast<ULONG>(it->second);
    } else {
        // Set directly because lock_ is held here, which FailCall would take again. The last error
        // code and text stay as they were.
        Com::SetErrorDescription(kSource, u"unknown parameter \"" + key + u"\"");
        return E_INVALIDARG;
    }
    return S_OK;
}

// ---- properties ----

HRESULT CDataWriter4::PutText(BSTR* out, const std::string& text)
{
    if (!out) {
        return E_POINTER;
    }
    // The caller owns the new string and frees it with SysFreeString. Empty text still gives an
    // allocated string, so a null result means that memory ran out.
    std::u16string wide = Platform::Utf8ToUtf16(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Builds a getter that evaluates its expression under lock_, so values taken from the medium, the
// drive list or the tree are not read while the worker replaces them. A getter can wait while an
// image is being laid out, but not for a whole write.
#define QIV_GET(TYPE, NAME, EXPR)                                                                            \
    HRESULT CDataWriter4::get_##NAME(TYPE* value)                                                            \
    {                                                                                                        \
        if (!value) {                                                                                        \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        std::lock_guard lock(lock_);                                                                         \
        *value = (EXPR);                                                                                     \
        return S_OK;                                                                                         \
    }

QIV_GET(SHORT, driveCount, static_cast<SHORT>(drives_.size()))
QIV_GET(SHORT, driveNum, driveNum_)
QIV_GET(LONG, operation, operation_.load())
QIV_GET(LONG, writePhase, phase_.load())
QIV_GET(LONG, operationLastError, lastError_.load())
QIV_GET(LONG, discType, media_.discType)
QIV_GET(LONG, cdState, media_.state)
QIV_GET(LONG, cdATIPEnabled, media_.capacitySectors > 0 ? 1 : 0)
QIV_GET(LONG, cdATIPVolumeMaxSizeBytes, ClampLong(media_.capacitySectors))
QIV_GET(LONG, sectorSizeBytes, static_cast<LONG>(DiscImage::kSectorBytes))
QIV_GET(LONG, cdUsedSpaceBytes, ClampLong(media_.usedBytes))
QIV_GET(LONG, cdWriteClosed, writeClosed_)
QIV_GET(LONG, sectorsWritten, sectorsWritten_.load())
QIV_GET(SHORT, volumeFileSystem, fileSystem_)
QIV_GET(LONG, itemType, tree_.Current().folder ? 1 : 0)
QIV_GET(LONG, itemID, tree_.Current().id)
QIV_GET(SHORT, writeSpeedCount, static_cast<SHORT>(media_.speeds.size()))
QIV_GET(SHORT, writeSpeedNum, speedNum_)
QIV_GET(LONG, writeSpeedValue,
        static_cast<size_t>(speedNum_) < media_.speeds.size() ? media_.speeds[speedNum_] : 0)
QIV_GET(VARIANT_BOOL, logFileEnabled, logEnabled_ ? VARIANT_TRUE : VARIANT_FALSE)
#undef QIV_GET

HRESULT CDataWriter4::get_sectorsEsitmated(LONG* value)
{
    return get_volumeImageSizeSectors(value);
}

HRESULT CDataWriter4::get_volumeImageSizeSectors(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    // During a write the worker's number is returned without taking lock_, so a caller polling for
    // progress is not held up while the image is laid out.
    if (operation_ == QivDWOperationWrite) {
        *value = sectorsEstimated_;
        return S_OK;
    }
    std::lock_guard lock(lock_);
    *value = 0;
    // An empty tree has size 0 and is no error. Otherwise each call lays out the whole image
    // again, so with many files it is worth keeping the answer.
    if (tree_.Empty()) {
        return S_OK;
    }
    DiscImage::Built built;
    std::string error;
    if (!BuildImage(label_, &built, &error)) {
        Com::SetErrorDescription(kSource, Platform::Utf8ToUtf16(error));
        return E_FAIL;
    }
    FreeBurnSource(built.source);
    *value = ClampLong(built.sectors);
    return S_OK;
}

HRESULT CDataWriter4::put_driveNum(SHORT value)
{
    if (operation_ != 0) {
        return FailCall(E_PENDING, QivDWErrorDriveBusy, "the drive cannot change while an operation runs");
    }
    std::lock_guard lock(lock_);
    if (value < 0 || static_cast<size_t>(value) >= drives_.size()) {
        lastError_ = QivDWErrorInvalidParam;
        return E_INVALIDARG;
    }
    // Medium and speed describe the old drive and are dropped. They stay empty until a refresh or
    // the media watcher reads the new one. Setting the same number again keeps them.
    if (value != driveNum_) {
        driveNum_ = value;
        media_ = {};
        speedNum_ = 0;
    }
    return S_OK;
}

// The expression uses the name drive from inside the macro and is evaluated when there is a
// current drive; with none, the getter returns empty text and S_OK.
#define QIV_DRIVE_TEXT(NAME, EXPR)                                                                           \
    HRESULT CDataWriter4::get_##NAME(BSTR* value)                                                            \
    {                                                                                                        \
        std::lock_guard lock(lock_);                                                                         \
        const DiscDrives::DriveInfo* drive = CurrentDrive();                                                 \
        return PutText(value, drive ? (EXPR) : std::string());                                               \
    }

// A drive is named the Linux way: its device ("/dev/sr0") or the image file.
QIV_DRIVE_TEXT(driveLetter, drive->address)
QIV_DRIVE_TEXT(driveVendor, drive->vendor)
QIV_DRIVE_TEXT(driveModel, drive->model)
#undef QIV_DRIVE_TEXT

HRESULT CDataWriter4::put_cdWriteClosed(LONG value)
{
    std::lock_guard lock(lock_);
    // Any number is taken. RunWrite reads it once at its start, so a change during a write applies
    // to the next one.
    writeClosed_ = value;
    return S_OK;
}

HRESULT CDataWriter4::put_volumeFileSystem(SHORT value)
{
    std::lock_guard lock(lock_);
    // This only stores the number. Each item is placed by the layout in force when it is added, so
    // the file system has to be chosen before the items.
    fileSystem_ = value;
    return S_OK;
}

HRESULT CDataWriter4::get_volumeLabel(BSTR* value)
{
    std::lock_guard lock(lock_);
    return PutText(value, label_);
}

HRESULT CDataWriter4::put_volumeLabel(BSTR value)
{
    std::lock_guard lock(lock_);
    // The label is also shown as the source of the tree's root, so both change under the same
    // lock.
    label_ = Narrow(value);
    tree_.SetRootSource(label_);
    return S_OK;
}

HRESULT CDataWriter4::get_itemSource(BSTR* value)
{
    std::lock_guard lock(lock_);
    return PutText(value, tree_.Current().source);
}

HRESULT CDataWriter4::get_itemProcessingPath(BSTR* value)
{
    std::lock_guard lock(lock_);
    // Empty again once an operation has ended, since the worker clears it together with storing
    // the error text.
    return PutText(value, processingPath_);
}

HRESULT CDataWriter4::put_writeSpeedNum(SHORT value)
{
    std::lock_guard lock(lock_);
    // The index refers to the speeds of the medium last read, so without any every index is
    // refused, 0 included. A later read of another medium may lower the stored one.
    if (value < 0 || static_cast<size_t>(value) >= media_.speeds.size()) {
        return E_INVALIDARG;
    }
    speedNum_ = value;
    return S_OK;
}

HRESULT CDataWriter4::put_logFileEnabled(VARIANT_BOOL value)
{
    std::lock_guard lock(lock_);
    // This alone does not start a log: Log also needs a file name and stays silent without one.
    logEnabled_ = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDataWriter4::get_logFileName(BSTR* value)
{
    std::lock_guard lock(lock_);
    return PutText(value, logName_);
}

HRESULT CDataWriter4::put_logFileName(BSTR value)
{
    std::lock_guard lock(lock_);
    logName_ = Narrow(value);
    return S_OK;
}

HRESULT CDataWriter4::get_volumePathToTempDirectory(BSTR* value)
{
    std::lock_guard lock(lock_);
    return PutText(value, tempFolder_);
}

HRESULT CDataWriter4::put_volumePathToTempDirectory(BSTR value)
{
    // Kept for the callers; images are made while they are written and need no scratch space.
    std::lock_guard lock(lock_);
    tempFolder_ = Narrow(value);
    return S_OK;
}
