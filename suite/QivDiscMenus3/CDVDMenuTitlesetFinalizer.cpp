/*
 * Reads the facts of an existing DVD folder in two steps. OpenDVDFolder comes first: it checks the
 * video manager's file and stores the folder and the number of title sets. Initialize then reads
 * one title set's file and stores its frame rate and length. The getters only hand out these
 * stored values, so they give S_OK and zero until the step they depend on has succeeded. ReadIfo
 * loads the files, and the functions of DvdIfoReader decode them.
 */
#include "suite/QivDiscMenus3/CDVDMenuTitlesetFinalizer.h"

#include "suite/QivDiscMenus3/DvdIfoReader.h"

#include "platform/com/ErrorInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr const char16_t* kSource = u"QivDiscMenus3.DVDMenuTitlesetFinalizer";

HRESULT Fail(HRESULT result, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return result;
}

// An information file of the folder, read whole (they are a few sectors; at most 16 MB); false
// for a link or a missing file. The name is looked up without regard to case, as discs written
// elsewhere may carry lower-case names.
bool ReadIfo(const std::filesystem::path& folder, const std::string& name, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::path file = folder / name;
    // symlink_status looks at the entry itself, so a link with the exact name counts as found,
    // skips the search and is refused below.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string found = it->path().filename().string();
            if (found.size() == name.size() &&
                std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                })) {
                file = it->path();
                break;
            }
        }
    }
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > (16u << 20)) {
        return false;
    }
    bytes.assign(static_cast<size_t>(size), 0);
    std::ifstream in(file, std::ios::binary);
    // An empty file counts as read; the decoders then refuse it because it has no signature. A
    // read that comes up short gives false.
    return size == 0 ||
           in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)).good();
}

} // namespace

HRESULT CDVDMenuTitlesetFinalizer::OpenDVDFolder(BSTR folder)
{
    // Cleared before any check, so after a failed open Initialize finds no folder and refuses to
    // run.
    folder_.clear();
    titlesets_ = 0;
    frameRate_ = 0;
    frames_ = 0;
    std::string path = Platform::Utf16ToUtf8(folder ? std::u16string(folder) : std::u16string());
    // Trailing slashes go but a lone "/" stays: "/dvd//" becomes "/dvd".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(std::filesystem::status(path, error))) {
        return Fail(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"The DVD folder does not exist.");
    }
    std::vector<uint8_t> bytes;
    int titlesets = 0;
    if (!ReadIfo(path, "VIDEO_TS.IFO", bytes) || !QivDiscMenus3::ReadVmgTitlesetCount(bytes, titlesets)) {
        return Fail(HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), u"The folder holds no readable VIDEO_TS.IFO.");
    }
    // Stored only after both checks pass, so a non-empty folder_ means that titlesets_ belongs to
    // it.
    folder_ = path;
    titlesets_ = titlesets;
    return S_OK;
}

HRESULT CDVDMenuTitlesetFinalizer::get_TitlesetsCount(LONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = titlesets_;
    return S_OK;
}

HRESULT CDVDMenuTitlesetFinalizer::Initialize(BSTR, LONG titleset)
{
    // A failed call must not leave the previous title set's values for the getters.
    frameRate_ = 0;
    frames_ = 0;
    if (folder_.empty()) {
        return Fail(E_UNEXPECTED, u"No DVD folder was opened.");
    }
    if (titleset < 0 || titleset >= titlesets_) {
        return Fail(E_INVALIDARG, u"The folder has no such title set.");
    }
    char name[16];
    // titleset counts from 0 and the file names from 1, so 0 reads VTS_01_0.IFO. The count is at
    // most 99, so two digits are enough and the 12 characters fit the buffer.
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", static_cast<int>(titleset) + 1);
    std::vector<uint8_t> bytes;
    QivDiscMenus3::TitlesetTime time;
    if (!ReadIfo(folder_, name, bytes) || !QivDiscMenus3::ReadVtsTitleTime(bytes, time)) {
        return Fail(HRESULT_FROM_WIN32(ERROR_BAD_FORMAT),
                    u"The title set's information file cannot be read.");
    }
    frameRate_ = time.frameRate;
    frames_ = time.frames;
    return S_OK;
}

HRESULT CDVDMenuTitlesetFinalizer::get_TitlesetVideoFrameRate(double* rate)
{
    if (!rate) {
        return E_POINTER;
    }
    *rate = frameRate_;
    return S_OK;
}

HRESULT CDVDMenuTitlesetFinalizer::get_TitlesetVideoFramesCount(LONG* frames)
{
    if (!frames) {
        return E_POINTER;
    }
    *frames = static_cast<LONG>(frames_);
    return S_OK;
}
