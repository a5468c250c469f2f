#include "suite/QivBdSealer/CQivBluRayFinalizer.h"

#include "suite/QivBdSealer/BdmvReader.h"
#include "suite/QivBdSealer/BdmvStructure.h"

#include "platform/com/ErrorInfo.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char16_t* kSource = u"QivBdSealer.CQivBluRayFinalizer";

// One folder of the structure: the files of fixed names, the numbered files ("nnnnn" and an
// extension) and the folders below it.
struct StructureFolder
{
    const char* name;
    std::vector<const char*> files;
    const char* numberedExtension;
    std::vector<StructureFolder> folders;
};

const StructureFolder& DiscStructure()
{
    static const StructureFolder disc{
        "",
        {},
        nullptr,
        {StructureFolder{"BDMV",
                         {"index.bdmv", "MovieObject.bdmv"},
                         nullptr,
                         {StructureFolder{"PLAYLIST", {}, ".mpls", {}},
                          StructureFolder{"CLIPINF", {}, ".clpi", {}},
                          StructureFolder{"STREAM", {}, ".m2ts", {}},
                          StructureFolder{"AUXDATA", {"sound.bdmv"}, nullptr, {}},
                          StructureFolder{"BACKUP",
                                          {"index.bdmv", "MovieObject.bdmv"},
                                          nullptr,
                                          {StructureFolder{"PLAYLIST", {}, ".mpls", {}},
                                           StructureFolder{"CLIPINF", {}, ".clpi", {}}}}}},
         StructureFolder{
             "CERTIFICATE", {"id.bdmv"}, nullptr, {StructureFolder{"BACKUP", {"id.bdmv"}, nullptr, {}}}}}};
    return disc;
}

const StructureFolder* SubFolder(const StructureFolder& folder, const std::string& name)
{
    for (const StructureFolder& sub : folder.folders) {
        if (name == sub.name) {
            return &sub;
        }
    }
    return nullptr;
}

bool IsNumberedName(const char* name, const char* extension)
{
    const size_t length = std::strlen(name);
    if (length != 5 + std::strlen(extension)) {
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return std::strcmp(name + 5, extension) == 0;
}

class Clearing
{
public:
    // Removes the folder's structure files and, below it, the structure folders left empty.
    void ClearFolder(int folderFd, const StructureFolder& folder)
    {
        for (const char* file : folder.files) {
            RemoveFile(folderFd, file);
        }
        if (folder.numberedExtension) {
            for (const std::string& name : NumberedFiles(folderFd, folder.numberedExtension)) {
                RemoveFile(folderFd, name.c_str());
            }
        }
        for (const StructureFolder& sub : folder.folders) {
            // O_NOFOLLOW: a link in the place of a structure folder is left alone, not entered.
            int subFd = ::openat(folderFd, sub.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd < 0) {
                continue;
            }
            ClearFolder(subFd, sub);
            ::close(subFd);
            // Fails, leaving the folder, while anything else is still in it.
            ::unlinkat(folderFd, sub.name, AT_REMOVEDIR);
        }
    }

    int firstError = 0;

private:
    void RemoveFile(int folderFd, const char* name)
    {
        struct stat info
        {
        };
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
            // Missing, a link, a folder or a device: not a file the finalizer wrote.
            return;
        }
        // unlinkat never follows: should the name have become a link meanwhile, the link goes.
        if (::unlinkat(folderFd, name, 0) != 0 && errno != ENOENT && firstError == 0) {
            firstError = errno;
        }
    }

    static std::vector<std::string> NumberedFiles(int folderFd, const char* extension)
    {
        std::vector<std::string> names;
        int listFd = ::dup(folderFd);
        if (listFd < 0) {
            return names;
        }
        DIR* dir = ::fdopendir(listFd);
        if (!dir) {
            ::close(listFd);
            return names;
        }
        while (dirent* entry = ::readdir(dir)) {
            if (IsNumberedName(entry->d_name, extension)) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
        return names;
    }
};

HRESULT Fail(DWORD error, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return HRESULT_FROM_WIN32(error);
}

// Writes a file whole: under its name is the old file or the new one, never a part of it.
std::string WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Platform::AtomicFile::WriteWhole(path.string(), content)) {
        return "the file " + path.string() + " cannot be written";
    }
    return {};
}

bool IsFiveDigits(const std::string& name)
{
    return name.size() == 5 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

CQivBluRayFinalizer::CQivBluRayFinalizer() : events_(this, DIID__IQivBluRayFinalizerEvents)
{
    AddConnectionPoint(&events_);
}

HRESULT CQivBluRayFinalizer::BuildFailed(HRESULT result, const std::string& text)
{
    const std::u16string message =
        Platform::Utf8ToUtf16("The Blu-ray structure cannot be written: " + text + ".");
    events_.Fire(DISPID_QivBdSealer_OnBuildFailed, message);
    Com::SetErrorDescription(kSource, message);
    return result;
}

void CQivBluRayFinalizer::Progress(int global, int current)
{
    events_.Fire(DISPID_QivBdSealer_OnProgressCurrent, static_cast<LONG>(current));
    events_.Fire(DISPID_QivBdSealer_OnProgressGlobal, static_cast<LONG>(global));
}

HRESULT CQivBluRayFinalizer::Build(BSTR finalizerXml)
{
    const QivBdSealer::SealerRequest request =
        QivBdSealer::ReadSealerXml(finalizerXml ? std::u16string(finalizerXml) : std::u16string());
    if (!request.error.empty()) {
        return BuildFailed(E_INVALIDARG, request.error);
    }
    Progress(0, 0);
    const std::filesystem::path stream(request.streamFile);
    const std::filesystem::path streamFolder = stream.parent_path();
    const std::string clipName = stream.stem().string();
    if (stream.extension() != ".m2ts" || !IsFiveDigits(clipName)) {
        return BuildFailed(E_INVALIDARG,
                           "the stream " + request.streamFile + " has no five-digit .m2ts name");
    }
    if (streamFolder.filename() != "STREAM" || streamFolder.parent_path().filename() != "BDMV") {
        return BuildFailed(E_INVALIDARG,
                           "the stream " + request.streamFile + " does not lie in a BDMV/STREAM folder");
    }
    const QivBdSealer::ClipScan clip = QivBdSealer::ScanClip(request.streamFile);
    if (!clip.error.empty()) {
        return BuildFailed(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), clip.error);
    }
    const std::filesystem::path bdmv = streamFolder.parent_path();
    struct Output
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    const Output outputs[] = {
        {"CLIPINF/" + clipName + ".clpi", QivBdSealer::ClipInfoBytes(clip)},
        {"PLAYLIST/00000.mpls", QivBdSealer::PlaylistBytes(clipName, clip, request.chaptersMs)},
        {"MovieObject.bdmv", QivBdSealer::MovieObjectBytes(0)},
        {"index.bdmv", QivBdSealer::IndexBytes()},
    };
    int done = 0;
    for (const Output& output : outputs) {
        Progress(done * 25, 0);
        for (const std::filesystem::path& root : {bdmv, bdmv / "BACKUP"}) {
            const std::string error = WriteWhole(root / output.name, output.bytes);
            if (!error.empty()) {
                return BuildFailed(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), error);
            }
        }
        ++done;
        // The index is written last: the last event says the structure is whole.
        if (done < 4) {
            Progress(done * 25, 100);
        }
    }
    Progress(100, 100);
    return S_OK;
}

HRESULT CQivBluRayFinalizer::Clear(BSTR folder)
{
    std::string path = Platform::Utf16ToUtf8(folder ? std::u16string(folder) : std::u16string());
    // A trailing delimiter would make the system follow a link named by the path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND, u"No folder was given.");
    }
    int folderFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        const int error = errno;
        struct stat info
        {
        };
        if (error == ELOOP || (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))) {
            return Fail(ERROR_ACCESS_DENIED, u"The folder is a symbolic link; it is not cleared.");
        }
        if (error == ENOENT) {
            return Fail(ERROR_PATH_NOT_FOUND, u"The folder does not exist.");
        }
        if (error == ENOTDIR) {
            return Fail(ERROR_DIRECTORY, u"The path names no folder.");
        }
        return Fail(Platform::Win32ErrorFromErrno(error), u"The folder cannot be opened.");
    }
    // Which part of the structure the folder is: the disc folder, its BDMV or its BDMV/STREAM.
    const size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string parentPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const size_t parentSlash = parentPath.find_last_of('/');
    const std::string parent =
        parentSlash == std::string::npos ? parentPath : parentPath.substr(parentSlash + 1);
    const StructureFolder& disc = DiscStructure();
    const StructureFolder* bdmv = SubFolder(disc, "BDMV");
    const StructureFolder* part = &disc;
    if (last == "BDMV") {
        part = bdmv;
    } else if (last == "STREAM" && parent == "BDMV") {
        part = SubFolder(*bdmv, "STREAM");
    }
    Clearing clearing;
    clearing.ClearFolder(folderFd, *part);
    ::close(folderFd);
    if (clearing.firstError != 0) {
        return Fail(Platform::Win32ErrorFromErrno(clearing.firstError),
                    u"A file of the structure cannot be removed.");
    }
    return S_OK;
}

HRESULT CQivBluRayFinalizer::OpenFolder(BSTR folder)
{
    opened_ = false;
    titles_ = 0;
    titleDurationMs_ = 0;
    std::string path = Platform::Utf16ToUtf8(folder ? std::u16string(folder) : std::u16string());
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(std::filesystem::status(path, error))) {
        return Fail(ERROR_PATH_NOT_FOUND, u"The disc folder does not exist.");
    }
    QivBdSealer::BdmvFolderInfo info;
    if (!QivBdSealer::ReadBdmvFolder(path, info)) {
        return Fail(ERROR_BAD_FORMAT, u"The folder holds no readable Blu-ray index (BDMV/index.bdmv).");
    }
    opened_ = true;
    titles_ = info.titles;
    titleDurationMs_ = info.longestPlaylistMs;
    return S_OK;
}

HRESULT CQivBluRayFinalizer::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    if (!opened_) {
        Com::SetErrorDescription(kSource, u"No disc folder was opened.");
        return E_UNEXPECTED;
    }
    const std::u16string key = name ? std::u16string(name) : std::u16string();
    if (key == u"CountTitles") {
        value->vt = VT_I4;
        value->lVal = titles_;
        return S_OK;
    }
    if (key == u"TitleDuration") {
        value->vt = VT_R8;
        value->dblVal = titleDurationMs_;
        return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
}
