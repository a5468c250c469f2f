#pragma once

// The update check: downloads the update list (HKEY_LOCAL_MACHINE "UpdateListURL"), through the
// user's proxy when one is set, inflates it (zlib), reads it as XML and compares the version it
// lists for the program with the program's own file version. The download and the inflating run
// on a thread of their own, so the window keeps answering; the list is read and the messages are
// shown back on the user-interface thread when the download ends. The download is bounded in
// size and time (DownloadLimits): a server that sends too much or too slowly ends it as a failed
// download, and a list that cannot be read is reported as such, not as "no updates".
//
// The proxy password is stored (HKEY_CURRENT_USER "ProxyUserPassword") as Base64 of the password
// enciphered with published Blowfish, 8-byte blocks each by itself, the halves of a block read as
// little-endian words. The key is a machine setting (HKEY_LOCAL_MACHINE "ProxyPasswordKey",
// Base64 of its bytes) shared with whatever writes the proxy settings; without it no password
// can be deciphered and none is sent. The password is never logged or shown. Basic
// authentication is what the proxy speaks: towards a plain-HTTP proxy it travels in the clear.

#include "foundation/TFormMessageDlg.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace XU_Useful {

// 0 when equal, positive when a is newer, negative when b is; the magnitude is the position
// (from 1) of the first part that differs. Missing parts count as 0.
int CompareVersions(const UnicodeString& a, const UnicodeString& b);
// The first part of a dotted (else comma-separated) version: its number (0 when it is not one)
// and the rest after the separator.
UnicodeString TakeVersionPart(const UnicodeString& text, int& number);

// The most an update list may inflate to.
inline constexpr int64_t kMaxInflatedSize = 4 * 1024 * 1024;
// Inflates the zlib stream (with its header) from the source's position into the destination, in
// reads of 1,024 bytes; false (the destination holding what came before the failure) when the
// data is not a whole zlib stream or inflates to more than limit bytes.
bool DecompressStream(TStream* source, TStream* destination, int64_t limit = kMaxInflatedSize);

// The value of the name under HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" with a trailing "\"; the
// empty text when the key cannot be opened, "\" when the value cannot be read.
UnicodeString AxGetShellFolder(const UnicodeString& name);

} // namespace XU_Useful

// The bounds of the update list's download. The defaults are the program's; a test may shorten
// them through UpdateCheck::Limits.
struct DownloadLimits
{
    // The most of an answer's body that is taken, the list's or an error answer's: a list is a
    // few KB, so 1 MiB leaves a margin of over a hundred times. A longer answer ends the download
    // as a failure (the answer's code stands).
    int64_t maxBody = 1024 * 1024;
    // The whole request, connecting and redirects included, in milliseconds.
    int deadline = 60000;
    // A transfer slower than lowSpeedBytes a second for lowSpeedSeconds ends: a server that
    // trickles a byte now and then never reaches the read time-out of 60 s between bytes.
    int lowSpeedBytes = 32;
    int lowSpeedSeconds = 20;
};

// GETs the address into the stream; with useProxy and a proxy host, through that proxy, and with
// a trimmed user name that is not empty, with basic authentication (trimmed user and password).
// False with the answer's code (-1 without an answer) when the request failed, also when it ran
// past the limits or the abort flag was set (on any thread) while it ran.
bool DownloadToStream(const UnicodeString& address, TStream* stream, int& responseCode,
                      const UnicodeString& password, const UnicodeString& user, int port,
                      const UnicodeString& proxyHost, bool useProxy,
                      const DownloadLimits& limits = DownloadLimits(),
                      const std::atomic<bool>* abort = nullptr);

struct ProxySettings
{
    bool enable = false;
    UnicodeString host;
    int port = 0;
    UnicodeString user;
    // Deciphered; empty unless a user name is set.
    UnicodeString password;
};

// The five values under HKEY_CURRENT_USER "Software\Orbelle\Update\"; the password deciphered
// when "ProxyUserName" is not empty.
ProxySettings ReadProxySettings();
// The stored form's text up to its first zero byte, deciphered with the key bytes; empty without
// a key.
UnicodeString DecipherProxyPassword(const UnicodeString& stored, const std::string& key);
// The key bytes of the machine setting; empty when it is missing.
std::string ProxyPasswordKey();

enum class UpdateListVerdict
{
    Newer,    // the list names a newer version
    NotNewer, // a list, without a newer version of the product
    NotAList  // not XML, or without a root element
};

// What the list says of the product against fileVersion: only the first package of the product
// whose "packageType" "1" comes before its "version" counts (see the .cpp).
UpdateListVerdict ExamineUpdateList(const UnicodeString& list, const UnicodeString& productName,
                                    const UnicodeString& fileVersion);
// Whether the list names a newer version of the product than fileVersion.
bool IsUpdateInList(const UnicodeString& list, const UnicodeString& productName,
                    const UnicodeString& fileVersion);

class UpdateCheck
{
public:
    // The box that asks or tells: text, kind of TFormMessageDlg, buttons; answers the result.
    using MessageBox = std::function<int(const UnicodeString&, int, MsgDlgStdButtons)>;

    // The texts come from the store (English when it has none); the program's own version
    // block gives the file version.
    explicit UpdateCheck(const TsiLang* lang);
    // Ends a download under way (within about a second) and drops its result.
    ~UpdateCheck();

    // Starts the whole check and returns; its end (the list read, FUpdateAvailable, the cursor
    // and the messages) comes on the user-interface thread from its event loop. Silent (the
    // start-up check) shows nothing and changes no cursor. Asked for while a check runs, it
    // joins that one: a manual check makes a silent one show its messages.
    void CheckForUpdates(bool silent);
    // Whether a check has started and not yet ended.
    bool Running() const { return worker_ != nullptr; }
    // The start-up timer: runs once (disables the timer), silently, and asks only when a newer
    // version exists.
    void TimerUpdateTimer(TTimer* timer);
    // "Check for Updates on start": inverts the action's check mark and keeps it in the settings.
    static void ToggleCheckUpdatesOnStart(TAction* action);

    bool FUpdateAvailable = false;
    UnicodeString ProductName = u"Cutlane";
    UnicodeString FileVersion;
    UnicodeString DownloadAddress;
    MessageBox Message;
    // Read when a check starts.
    DownloadLimits Limits;

private:
    class Worker;

    UnicodeString Text(const char16_t* id, const char16_t* english) const;
    void OfferDownload();
    void Start(bool silent, bool offer);
    // The end of the download, on the user-interface thread.
    void Finish();

    const TsiLang* lang_;
    std::unique_ptr<Worker> worker_;
    bool silent_ = true;
    // Ask when a newer version exists, though silent (the start-up timer's check).
    bool offer_ = false;
    TCursor savedCursor_ = crDefault;
};
