/*
 * Asks libburn for the machine's drives and the medium in one, and translates the answers into the
 * writer's own types and codes. An image drive goes round libburn: its medium is worked out from
 * the file's size and the room in its folder. For an optical drive, a scan yields the address,
 * opening that address yields a held drive, and the medium is read from the drive while it is
 * held. The libburn work shares one process-wide lock and one message queue, which is emptied when
 * a drive fails to open.
 */
#include "suite/QivDiscWriter4Lib/DiscDrives.h"

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include <libburn/libburn.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace burn;

namespace DiscDrives {

// Profiles that differ only in how the disc is recorded share one type: 0x13 and 0x14 both come
// out as QivDiscDvdMinusRw, 0x41 and 0x42 both as QivDiscBdR.
LONG DiscTypeOfProfile(int profile)
{
    switch (profile) {
    case 0x08:
        return QivDiscCdRom;
    case 0x09:
        return QivDiscCdR;
    case 0x0a:
        return QivDiscCdRw;
    case 0x10:
        return QivDiscDvdRom;
    case 0x11:
        return QivDiscDvdMinusR;
    case 0x12:
        return QivDiscDvdRam;
    case 0x13:
    case 0x14:
        return QivDiscDvdMinusRw;
    case 0x15:
    case 0x16:
        return QivDiscDvdMinusRDl;
    case 0x1a:
        return QivDiscDvdPlusRw;
    case 0x1b:
        return QivDiscDvdPlusR;
    case 0x2a:
        return QivDiscDvdPlusRwDl;
    case 0x2b:
        return QivDiscDvdPlusRDl;
    case 0x40:
        return QivDiscBdRom;
    case 0x41:
    case 0x42:
        return QivDiscBdR;
    case 0x43:
        return QivDiscBdRe;
    default:
        return QivDiscUnknown;
    }
}

namespace {

// Cuts spaces at the end only, since drives pad their vendor and product fields to a fixed width;
// a text of nothing but spaces becomes empty.
std::string Trimmed(const char* text)
{
    std::string s(text);
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

} // namespace

// Recursive because a holder may take it again on the same thread: Grabbed::Open calls TakeMessage
// with the lock held, and on failure the destructor of its half-made object locks too.
std::recursive_mutex& DriveLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool Initialise()
{
    // The static keeps the first outcome, a failure included, so a failed start is not tried again
    // while the process lives.
    static const bool ready = [] {
        if (!burn_initialize()) {
            return false;
        }
        // Messages are queued for TakeMessage, never printed.
        char sorry[] = "SORRY";
        char never[] = "NEVER";
        char prefix[] = "libburn: ";
        burn_msgs_set_severities(sorry, never, prefix);
        return true;
    }();
    return ready;
}

std::vector<DriveInfo> ScanOptical()
{
    std::lock_guard lock(DriveLock());
    std::vector<DriveInfo> drives;
    if (!Initialise()) {
        return drives;
    }
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan runs on a thread of libburn and is asked until it has ended; a scan left running
    // would make every later drive operation of the process fail as "still going on".
    int scanned = 0;
    while ((scanned = burn_drive_scan(&infos, &count)) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (scanned < 0 || !infos) {
        return drives;
    }
    for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        if (burn_drive_get_adr(&infos[i], address) <= 0) {
            continue;
        }
        const burn_drive_info& info = infos[i];
        // One write capability of any kind is enough; a drive that reports none is still listed,
        // with `writes` false.
        const bool writes = info.write_dvdram || info.write_dvdr || info.write_cdr || info.write_cdrw ||
                            info.tao_block_types || info.sao_block_types || info.raw_block_types ||
                            info.packet_block_types;
        drives.push_back({address, Trimmed(info.vendor), Trimmed(info.product), false, writes});
    }
    // The entries hold their own copies of the texts by now, so libburn's array can go.
    burn_drive_info_free(infos);
    return drives;
}

DriveInfo ImageDrive(const std::string& path)
{
    // The name of libburn's pseudo-drive and the image's file name; opening the pseudo-drive
    // only to read its name would create nothing but cost a grab.
    return {path, "stdio", std::filesystem::path(path).filename().string(), true, true};
}

std::unique_ptr<Grabbed> Grabbed::Open(const std::string& libburnAddress, std::string* error)
{
    std::lock_guard lock(DriveLock());
    if (!Initialise()) {
        *error = "libburn cannot be started";
        return nullptr;
    }
    std::unique_ptr<Grabbed> grabbed(new Grabbed);
    // libburn takes the address as a writable char array, hence the copy.
    std::string address = libburnAddress;
    if (burn_drive_scan_and_grab(&grabbed->info_, address.data(), 1) != 1) {
        // With both pointers null, the destructor neither releases nor frees anything when the
        // object goes on return.
        grabbed->info_ = nullptr;
        std::string message = TakeMessage();
        *error =
            "The drive " + libburnAddress + " cannot be opened" + (message.empty() ? "" : ": " + message);
        return nullptr;
    }
    grabbed->drive_ = grabbed->info_[0].drive;
    return grabbed;
}

Grabbed::~Grabbed()
{
    std::lock_guard lock(DriveLock());
    // The drive is released before the array it was taken from is freed.
    if (drive_) {
        burn_drive_release(drive_, eject_ ? 1 : 0);
    }
    if (info_) {
        burn_drive_info_free(info_);
    }
}

Media ReadOptical(burn_drive* drive)
{
    std::lock_guard lock(DriveLock());
    Media media;
    burn_disc_status status = burn_disc_get_status(drive);
    // No disc: the defaults go back, with type and state 0, no capacity and no speeds.
    if (status == BURN_DISC_EMPTY) {
        return media;
    }
    int profile = 0;
    char name[80] = {};
    burn_disc_get_profile(drive, &profile, name);
    media.discType = DiscTypeOfProfile(profile);
    switch (status) {
    case BURN_DISC_BLANK:
        media.state = QivDiscStateEmpty;
        break;
    case BURN_DISC_APPENDABLE:
        media.state = QivDiscStateOpen;
        break;
    case BURN_DISC_FULL:
        media.state = QivDiscStateClosed;
        break;
    default:
        media.state = QivDiscStateUnknown;
        break;
    }
    int formatStatus = 0;
    off_t formatSize = 0;
    unsigned blocks = 0;
    int formats = 0;
    // This comes after the switch on purpose: an unformatted medium counts as formattable whatever
    // status libburn gave it.
    if (burn_disc_get_formats(drive, &formatStatus, &formatSize, &blocks, &formats) > 0 &&
        formatStatus == BURN_FORMAT_IS_UNFORMATTED) {
        media.state = QivDiscStateFormattable;
    }
    media.capacitySectors = burn_disc_available_space(drive, nullptr) / 2048;
    burn_speed_descriptor* list = nullptr;
    if (burn_drive_get_speedlist(drive, &list) > 0) {
        for (burn_speed_descriptor* at = list; at; at = at->next) {
            // Drops zero speeds and repeats: a list of 5540, 2770, 5540 ends, once sorted, as
            // 2770, 5540.
            if (at->write_speed > 0 &&
                std::find(media.speeds.begin(), media.speeds.end(), at->write_speed) == media.speeds.end()) {
                media.speeds.push_back(at->write_speed);
            }
        }
        burn_drive_free_speedlist(&list);
    }
    std::sort(media.speeds.begin(), media.speeds.end());
    return media;
}

Media ReadImage(const std::string& path, int64_t sizeLimitBytes)
{
    Media media;
    media.discType = QivDiscDvdPlusRw;
    struct stat info
    {
    };
    int64_t size = 0;
    // A missing file, or a path that is not a regular file, leaves the size at 0 and so reads as
    // an empty disc.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        size = info.st_size;
    }
    media.state = size > 0 ? QivDiscStateClosed : QivDiscStateEmpty;
    media.usedBytes = size;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    struct statvfs fsInfo
    {
    };
    int64_t capacity = 0;
    // A bare file name has no parent path, so the current folder is asked instead.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &fsInfo) == 0) {
        // For example, 1,000,000 free blocks of 4,096 bytes and an image of 40,960,000 bytes make
        // 4,136,960,000 bytes, or 2,020,000 sectors.
        capacity = static_cast<int64_t>(fsInfo.f_bavail) * static_cast<int64_t>(fsInfo.f_frsize) + size;
    }
    // The limit also applies when the capacity is 0, as after a failed statvfs; a limit of 0 means
    // none is set.
    if (sizeLimitBytes > 0 && (capacity == 0 || sizeLimitBytes < capacity)) {
        capacity = sizeLimitBytes;
    }
    media.capacitySectors = capacity / 2048;
    media.speeds = {kImageWriteSpeed};
    return media;
}

std::string TakeMessage()
{
    std::lock_guard lock(DriveLock());
    char minimum[] = "SORRY";
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    int code = 0;
    int osError = 0;
    std::string result;
    // Runs until the queue is empty but keeps the first text only, so that leftovers do not turn
    // up in the text of a later error.
    while (burn_msgs_obtain(minimum, &code, text, &osError, severity) > 0) {
        if (result.empty()) {
            result = text;
        }
    }
    return result;
}

} // namespace DiscDrives
