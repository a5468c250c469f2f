#include "cutlane/UpdateCheck.h"

#include "cutlane/Settings.h"
#include "foundation/Base64.h"
#include "foundation/Blowfish.h"
#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/http/IdHTTP.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <zlib.h>

#include <memory>
#include <string>

namespace {

constexpr int kMessageError = 1;
constexpr int kMessageInformation = 2;
constexpr int kMessageConfirmation = 3;
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));
constexpr MsgDlgStdButtons kYesNo = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));

// Registry reads that never raise: a value of another type gives the default.
UnicodeString ReadString(QivRegistry& registry, const char16_t* name, const UnicodeString& def)
{
    try {
        return registry.ReadString(name, def);
    } catch (const Exception&) {
        return def;
    }
}

int ReadInteger(QivRegistry& registry, const char16_t* name, int def)
{
    try {
        return registry.ReadInteger(name, def);
    } catch (const Exception&) {
        return def;
    }
}

UnicodeString ElementText(const XML::XMLNodeWrapper& node)
{
    Com::Bstr text;
    node.GetText(text.Out());
    return UnicodeString(text.Get());
}

bool HasName(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    Com::Bstr text;
    return node.GetName(text.Out()) && UnicodeString(text.Get()).CompareIC(name) == 0;
}

} // namespace

namespace XU_Useful {

UnicodeString TakeVersionPart(const UnicodeString& text, int& number)
{
    const UnicodeString trimmed = text.Trim();
    int separator = trimmed.Pos(u".");
    if (separator == 0) {
        separator = trimmed.Pos(u",");
    }
    if (separator == 0) {
        number = StrToIntDef(trimmed, 0);
        return UnicodeString();
    }
    number = StrToIntDef(trimmed.SubString(1, separator - 1), 0);
    return trimmed.SubString(separator + 1, trimmed.Length() - separator);
}

int CompareVersions(const UnicodeString& a, const UnicodeString& b)
{
    UnicodeString restA = a;
    UnicodeString restB = b;
    for (int position = 1;; ++position) {
        if (restA.IsEmpty() && restB.IsEmpty()) {
            return 0;
        }
        int numberA = 0;
        int numberB = 0;
        restA = TakeVersionPart(restA, numberA);
        restB = TakeVersionPart(restB, numberB);
        if (numberA != numberB) {
            return numberA > numberB ? position : -position;
        }
    }
}

bool DecompressStream(TStream* source, TStream* destination, int64_t limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    unsigned char in[1024];
    unsigned char out[1024];
    int64_t written = 0;
    int status = Z_OK;
    bool ok = true;
    while (ok && status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const int got = source->Read(in, sizeof(in));
            if (got <= 0) {
                ok = false; // the stream ended before its end mark
                break;
            }
            stream.next_in = in;
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = out;
        stream.avail_out = sizeof(out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false;
            break;
        }
        const int produced = static_cast<int>(sizeof(out) - stream.avail_out);
        written += produced;
        if (written > limit) {
            ok = false;
            break;
        }
        if (produced > 0 && destination->Write(out, produced) != produced) {
            ok = false;
        }
    }
    inflateEnd(&stream);
    return ok;
}

UnicodeString AxGetShellFolder(const UnicodeString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return UnicodeString();
    }
    WCHAR buffer[260] = {}; // 520 bytes
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type = 0;
    UnicodeString value;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value = UnicodeString(buffer);
    }
    RegCloseKey(key);
    if (value.IsEmpty() || value[value.Length()] != u'\\') {
        value += u"\\";
    }
    return value;
}

} // namespace XU_Useful

bool DownloadToStream(const UnicodeString& address, TStream* stream, int& responseCode,
                      const UnicodeString& password, const UnicodeString& user, int port,
                      const UnicodeString& proxyHost, bool useProxy, const DownloadLimits& limits,
                      const std::atomic<bool>* abort)
{
    std::unique_ptr<TIdHTTP> http = std::make_unique<TIdHTTP>();
    if (useProxy && !proxyHost.IsEmpty()) {
        http->ProxyParams()->SetProxyServer(proxyHost);
        http->ProxyParams()->SetProxyPort(port);
        if (!user.Trim().IsEmpty()) {
            http->ProxyParams()->SetProxyUsername(user.Trim());
            http->ProxyParams()->SetProxyPassword(password.Trim());
            http->ProxyParams()->SetBasicAuthentication(true);
        }
    }
    http->SetMaxContentSize(limits.maxBody);
    http->SetMaxErrorContentSize(limits.maxBody);
    http->SetTimeout(limits.deadline);
    http->SetLowSpeedLimit(limits.lowSpeedBytes);
    http->SetLowSpeedTime(limits.lowSpeedSeconds);
    http->SetAbortFlag(abort);
    try {
        http->Get(address, stream);
        return true;
    } catch (const Exception&) {
        // The message may name the proxy's answer; it is not shown, only the code is.
        responseCode = http->ResponseCode();
        return false;
    }
}

std::string ProxyPasswordKey()
{
    QivRegistry machine(HKEY_LOCAL_MACHINE, UpdateRegistryKey);
    const std::string text = ReadString(machine, u"ProxyPasswordKey", UnicodeString()).ToUtf8();
    DWORD length = 0;
    std::unique_ptr<BYTE[]> bytes(text.empty() ? nullptr : Base64ToBytes(text, length));
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), length) : std::string();
}

UnicodeString DecipherProxyPassword(const UnicodeString& stored, const std::string& key)
{
    if (key.empty() || stored.IsEmpty()) {
        return UnicodeString();
    }
    // Stored passwords are in the suite's own variant of the cipher (what writes the proxy
    // settings enciphers with it), not in published Blowfish.
    CBlowfish cipher;
    cipher.SetKey(reinterpret_cast<const BYTE*>(key.data()), static_cast<unsigned>(key.size()));
    return UnicodeString(DecipherString(cipher, stored.ToUtf8().c_str()));
}

ProxySettings ReadProxySettings()
{
    QivRegistry user(HKEY_CURRENT_USER, UpdateRegistryKey);
    ProxySettings proxy;
    proxy.enable = ReadInteger(user, u"ProxyEnable", 0) != 0;
    proxy.host = ReadString(user, u"ProxyName", UnicodeString());
    proxy.port = ReadInteger(user, u"ProxyPort", 0);
    proxy.user = ReadString(user, u"ProxyUserName", UnicodeString());
    if (!proxy.user.IsEmpty()) {
        proxy.password = DecipherProxyPassword(ReadString(user, u"ProxyUserPassword", UnicodeString()),
                                               ProxyPasswordKey());
    }
    return proxy;
}

// Packages are examined in order. A package's "name" must come first and match; its
// "packageType" "1" then accepts the type for the rest of the list (never reset), and a
// "version" seen while both hold decides. The first matching package of type 1 ends the search.
UpdateListVerdict ExamineUpdateList(const UnicodeString& list, const UnicodeString& productName,
                                    const UnicodeString& fileVersion)
{
    XML::XMLDocumentWrapper document;
    if (list.IsEmpty() || !document.LoadXML(list.c_str())) {
        return UpdateListVerdict::NotAList;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    if (!root.IsValid()) {
        return UpdateListVerdict::NotAList;
    }
    bool typeAccepted = false;
    const int packages = root.GetNodesCount();
    for (int i = 0; i < packages; ++i) {
        XML::XMLNodeWrapper package = root.GetNode(i);
        if (!package.IsElement() || !HasName(package, u"package")) {
            continue;
        }
        bool nameMatched = false;
        const int children = package.GetNodesCount();
        for (int j = 0; j < children; ++j) {
            XML::XMLNodeWrapper child = package.GetNode(j);
            if (!child.IsElement()) {
                continue;
            }
            if (HasName(child, u"name")) {
                const UnicodeString name = ElementText(child);
                if (!name.IsEmpty() && name.CompareIC(productName) == 0) {
                    nameMatched = true;
                }
                if (!nameMatched) {
                    break;
                }
            } else if (HasName(child, u"packageType")) {
                const UnicodeString type = ElementText(child);
                if (nameMatched && !type.IsEmpty()) {
                    if (type == u"1") {
                        typeAccepted = true;
                    } else {
                        break;
                    }
                }
            } else if (HasName(child, u"version")) {
                const UnicodeString version = ElementText(child);
                if (nameMatched && typeAccepted && !version.IsEmpty() &&
                    XU_Useful::CompareVersions(version, fileVersion) > 0) {
                    return UpdateListVerdict::Newer;
                }
            }
        }
        if (nameMatched && typeAccepted) {
            return UpdateListVerdict::NotNewer;
        }
    }
    return UpdateListVerdict::NotNewer;
}

bool IsUpdateInList(const UnicodeString& list, const UnicodeString& productName,
                    const UnicodeString& fileVersion)
{
    return ExamineUpdateList(list, productName, fileVersion) == UpdateListVerdict::Newer;
}

// The download and the inflating, off the user-interface thread; the result is handed back to
// it through the thread's queue (dropped when the check goes first).
class UpdateCheck::Worker : public TThread
{
public:
    Worker(UpdateCheck* owner, const UnicodeString& address, const ProxySettings& proxy,
           const DownloadLimits& limits)
        : TThread(true), owner_(owner), address_(address), proxy_(proxy), limits_(limits)
    {
    }

    std::atomic<bool> abort{false};
    bool downloaded = false;
    int code = -1;
    // Whether the answer was a whole zlib stream within the inflated bound.
    bool inflated = false;
    std::string bytes;

protected:
    void Execute() override
    {
        TMemoryStream answer;
        downloaded = DownloadToStream(address_, &answer, code, proxy_.password, proxy_.user, proxy_.port,
                                      proxy_.host, proxy_.enable, limits_, &abort);
        if (downloaded && !abort) {
            answer.SetPosition(0);
            TMemoryStream list;
            inflated = XU_Useful::DecompressStream(&answer, &list);
            if (inflated) {
                bytes.assign(static_cast<const char*>(list.Memory()), static_cast<size_t>(list.Size()));
            }
        }
        if (!abort) {
            UpdateCheck* owner = owner_;
            Queue([owner] { owner->Finish(); });
        }
    }

private:
    UpdateCheck* owner_;
    const UnicodeString address_;
    const ProxySettings proxy_;
    const DownloadLimits limits_;
};

UpdateCheck::UpdateCheck(const TsiLang* lang)
    : FileVersion(REZOVUZI::GetVersionInfo(Application->ExeName(), u"FileVersion", false)),
      DownloadAddress(UpdateDownloadLink),
      Message([](const UnicodeString& text, int kind, MsgDlgStdButtons buttons) {
          return ShowMessageDlg(text, kind, buttons);
      }),
      lang_(lang)
{
}

UpdateCheck::~UpdateCheck()
{
    if (worker_) {
        worker_->abort = true;
        // The pointer is null while the thread is waited for, so a result queued meanwhile finds
        // no check to end.
        worker_.reset();
    }
}

UnicodeString UpdateCheck::Text(const char16_t* id, const char16_t* english) const
{
    const UnicodeString text = lang_ ? lang_->GetText(id) : UnicodeString();
    return text.IsEmpty() ? UnicodeString(english) : text;
}

void UpdateCheck::OfferDownload()
{
    const UnicodeString question =
        Text(u"IDS_Updates_UpdateAvailableExe",
             u"There is an update available for your version. Do you want to download it?");
    if (Message(question, kMessageConfirmation, kYesNo) == mrYes) {
        ShellExecuteW(nullptr, u"open", DownloadAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

void UpdateCheck::CheckForUpdates(bool silent)
{
    Start(silent, false);
}

void UpdateCheck::Start(bool silent, bool offer)
{
    if (!silent && silent_) {
        savedCursor_ = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
    offer_ = offer_ || offer;
    if (worker_) {
        silent_ = silent_ && silent;
        return;
    }
    silent_ = silent;
    FUpdateAvailable = false;
    QivRegistry machine(HKEY_LOCAL_MACHINE, UpdateRegistryKey);
    const UnicodeString address = ReadString(machine, u"UpdateListURL", UnicodeString());
    worker_ = std::make_unique<Worker>(this, address, ReadProxySettings(), Limits);
    worker_->Start();
}

void UpdateCheck::Finish()
{
    if (!worker_) {
        return;
    }
    std::unique_ptr<Worker> worker = std::move(worker_);
    worker->WaitFor();
    const bool silent = silent_;
    const bool offer = offer_ || !silent;
    silent_ = true;
    offer_ = false;
    UpdateListVerdict verdict = UpdateListVerdict::NotAList;
    if (worker->downloaded && worker->inflated) {
        verdict =
            ExamineUpdateList(UnicodeString(Platform::Utf8ToUtf16(worker->bytes)), ProductName, FileVersion);
    }
    FUpdateAvailable = verdict == UpdateListVerdict::Newer;
    if (worker->downloaded) {
        if (FUpdateAvailable) {
            if (!silent) {
                Screen->SetCursor(crArrow);
            }
            if (offer) {
                OfferDownload();
            }
            return;
        }
        if (silent) {
            return;
        }
        Screen->SetCursor(savedCursor_);
        if (verdict == UpdateListVerdict::NotAList) {
            // Not zlib data, inflating past its bound, or no XML: the server's list is broken.
            Message(
                Text(u"IDS_Updates_ListNotReadable", u"The update list from the server could not be read."),
                kMessageError, kOk);
        } else {
            Message(Text(u"IDS_Updates_NoUpdates", u"There are no updates available at this time."),
                    kMessageInformation, kOk);
        }
        return;
    }
    if (silent) {
        return;
    }
    Screen->SetCursor(savedCursor_);
    const int code = worker->code;
    UnicodeString text;
    if (code == -1) {
        text = Text(u"IDS_Updates_CouldNotConnect",
                    u"Could not connect to the server. Please check your Internet connection and try again.");
    } else if (code == 404) {
        text = Text(u"IDS_Updates_URLNotCorrect", u"Download URL-address is not correct.");
    } else {
        text =
            Text(u"IDS_Updates_NotDownloadFile", u"Could not download file") + u" (" + IntToStr(code) + u").";
    }
    Message(text, kMessageError, kOk);
}

void UpdateCheck::TimerUpdateTimer(TTimer* timer)
{
    if (timer) {
        timer->SetEnabled(false);
    }
    Start(true, true);
}

void UpdateCheck::ToggleCheckUpdatesOnStart(TAction* action)
{
    action->SetChecked(!action->Checked());
    GetSettings().CheckUpdatesOnStart = action->Checked();
}
