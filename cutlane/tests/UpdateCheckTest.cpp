// The update check: version comparison, the proxy password, the order rules of the update list,
// and whole checks against a loopback server (and a loopback proxy that demands basic
// authentication) serving lists compressed by Python's zlib and checked by xmllint, and against
// servers that send gigabytes, without end or too slowly, while the window's thread keeps
// serving its timers.

#include "cutlane/UpdateCheck.h"

#include "cutlane/Settings.h"

#include "foundation/Base64.h"
#include "foundation/Blowfish.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/com/ComRuntime.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using HttpTest::Answer;
using HttpTest::Connection;
using HttpTest::LoopbackServer;
using HttpTest::Request;
using HttpTest::SendChunksForEver;
using HttpTest::SendZeros;
using HttpTest::Streamed;

TEST(CompareVersionsTest, FirstDifferingPartGivesTheSignedPosition)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Case cases[] = {
        {u"7.0.10", u"7.0.9.0", 3},
        {u"7.0.9.0", u"7.0.10", -3},
        {u"7.0.2.15", u"7.0.2.15", 0},
        {u"7.0.1", u"7.0.1.0", 0},
        {u"7", u"7.0.0.0", 0},
        {u"8", u"7.9.9.9", 1},
        {u"7.0.0.1", u"7", 4},
        {u"", u"", 0},
        {u"", u"0.0", 0},
        {u"7.x.1", u"7.0.1", 0},
        {u"7.x.2", u"7.0.1", 3},
        {u"7,1", u"7,0", 2},
        {u" 7 . 2 ", u"7.1", 2},
        {u"abc", u"1", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XU_Useful::CompareVersions(c.a, c.b), c.expected)
            << UnicodeString(c.a) << " vs " << UnicodeString(c.b);
    }
    int number = -1;
    EXPECT_EQ(XU_Useful::TakeVersionPart(u" 12.3.4", number), u"3.4");
    EXPECT_EQ(number, 12);
    EXPECT_EQ(XU_Useful::TakeVersionPart(u"9", number), u"");
    EXPECT_EQ(number, 9);
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The block halves are little-endian words here and big-endian in OpenSSL: each 4-byte group
// turned round converts between the two.
std::string SwapWords(std::string bytes)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

// The stored form of a password, made by OpenSSL's bf-ecb (legacy provider) with a key of 16
// bytes (the length the command line takes).
std::string OpenSslStoredPassword(const std::string& password, const std::string& key16)
{
    std::string padded = password;
    padded.resize((password.size() / 8 + 1) * 8, '\0');
    TestSupport::ToolOptions options;
    options.input = SwapWords(padded);
    TestSupport::ToolResult run = TestSupport::RunTool({"openssl", "enc", "-bf-ecb", "-provider", "legacy",
                                                        "-provider", "default", "-nopad", "-K", Hex(key16)},
                                                       options);
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    const std::string enciphered = SwapWords(run.out);
    return BytesToBase64(reinterpret_cast<const BYTE*>(enciphered.data()),
                         static_cast<int32_t>(enciphered.size()));
}

const std::string kKey16 = "0123456789abcdef";

// The published cipher through the same key schedule, block order and Base64 text as stored
// passwords: what OpenSSL enciphered comes back.
std::string DecipherPublished(const std::string& stored, const std::string& key)
{
    CBlowfish cipher(true);
    cipher.SetKey(reinterpret_cast<const BYTE*>(key.data()), static_cast<unsigned>(key.size()));
    return DecipherString(cipher, stored.c_str());
}

// A stored password of the suite's variant of the cipher, worked out from the variant's
// definition by an implementation written separately from ours, and the 35-byte key it used.
const std::string kVariantKey = "Orbelle-update-check-key-0123456789";
const std::string kVariantPassword = "https://example.invalid/list.xml";
const std::string kVariantStored = "YUUPgVEygKgHjHSN2+74B/i05evitMvWJKYh5JdDy0sklAqYHnSPiA==";

TEST(ProxyPasswordTest, TheBlockMachineryDeciphersWhatOpenSslEnciphered)
{
    ORBELLE_REQUIRE_TOOL("openssl");
    for (const std::string password : {"secret", "exactly8", "a longer pass phrase with blanks", "x"}) {
        EXPECT_EQ(DecipherPublished(OpenSslStoredPassword(password, kKey16), kKey16), password) << password;
    }
}

TEST(ProxyPasswordTest, TheKeyOfThirtyFiveBytesAsOpenSslEnciphersWithIt)
{
    // The command line cuts keys to 16 bytes; Python's binding of OpenSSL's bf-ecb takes the key
    // length it is given.
    ASSERT_EQ(kVariantKey.size(), 35u);
    TestSupport::ToolOptions options;
    options.input = SwapWords(std::string("proxy-pw") + std::string(8, '\0'));
    TestSupport::ToolResult run =
        TestSupport::RunTool({"python3", "-c",
                              "import sys\n"
                              "try:\n"
                              "    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish\n"
                              "except ImportError:\n"
                              "    sys.exit(77)\n"
                              "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
                              "e = Cipher(Blowfish(sys.argv[1].encode()), modes.ECB()).encryptor()\n"
                              "sys.stdout.buffer.write(e.update(sys.stdin.buffer.read()) + e.finalize())\n",
                              kVariantKey},
                             options);
    if (!run.started || run.exitCode == 77) {
        GTEST_SKIP() << "Python's OpenSSL binding with Blowfish is not installed";
    }
    ASSERT_TRUE(run.Succeeded()) << run.Describe();
    const std::string enciphered = SwapWords(run.out);
    const std::string stored = BytesToBase64(reinterpret_cast<const BYTE*>(enciphered.data()),
                                             static_cast<int32_t>(enciphered.size()));
    EXPECT_EQ(DecipherPublished(stored, kVariantKey), "proxy-pw");
}

TEST(ProxyPasswordTest, StoredPasswordsAreDecipheredWithTheSuitesVariantAndTheMachinesKey)
{
    // The machine setting holds the key, as the installer writes it.
    QivRegistry(HKEY_LOCAL_MACHINE, UpdateRegistryKey)
        .WriteString(u"ProxyPasswordKey",
                     UnicodeString(BytesToBase64(reinterpret_cast<const BYTE*>(kVariantKey.data()),
                                                 static_cast<int32_t>(kVariantKey.size()))));
    EXPECT_EQ(ProxyPasswordKey(), kVariantKey);
    EXPECT_EQ(DecipherProxyPassword(UnicodeString(kVariantStored), ProxyPasswordKey()),
              UnicodeString(kVariantPassword));
    // Published Blowfish's text of the same password is not what the settings hold.
    EXPECT_NE(UnicodeString(DecipherPublished(kVariantStored, kVariantKey)), UnicodeString(kVariantPassword));
    // Without the machine's key nothing can be deciphered.
    EXPECT_EQ(DecipherProxyPassword(UnicodeString(kVariantStored), std::string()), u"");
}

class UpdateListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static bool Found(const std::string& xml)
    {
        return IsUpdateInList(UnicodeString(xml), u"Cutlane", u"7.0.9.0");
    }
};

TEST_F(UpdateListTest, OrderOfTheChildrenDecides)
{
    struct Case
    {
        const char* what;
        const char* xml;
        bool expected;
    };
    const Case cases[] = {
        {"newer",
         "<list><package><name>Cutlane</name><packageType>1</packageType><version>7.0.10</version></"
         "package></list>",
         true},
        {"names and elements ignore case",
         "<L><PACKAGE><Name>cutLANE</Name><PackageType>1</PackageType><VERSION>7.1</VERSION></PACKAGE></L>",
         true},
        {"same",
         "<list><package><name>Cutlane</name><packageType>1</packageType><version>7.0.9</version></package></"
         "list>",
         false},
        {"older",
         "<list><package><name>Cutlane</name><packageType>1</packageType><version>6.9</version></package></"
         "list>",
         false},
        {"version before type",
         "<list><package><name>Cutlane</name><version>9.0</version><packageType>1</packageType></package></"
         "list>",
         false},
        {"first of type 2, second of type 1",
         "<list><package><name>Cutlane</name><packageType>2</packageType><version>9.0</version></package>"
         "<package><name>Cutlane</name><packageType>1</packageType><version>8.0</version></package></list>",
         true},
        {"only the first matching package counts",
         "<list><package><name>Cutlane</name><packageType>1</packageType><version>7.0</version></package>"
         "<package><name>Cutlane</name><packageType>1</packageType><version>9.0</version></package></list>",
         false},
        {"the type stays accepted for a later package",
         "<list><package><name>Other</name><packageType>1</packageType></package>"
         "<package><name>Cutlane</name><packageType>1</packageType></package>"
         "<package><name>Cutlane</name><version>9.0</version></package></list>",
         false},
        {"name after the version",
         "<list><package><packageType>1</packageType><version>9.0</version><name>Cutlane</name></package></"
         "list>",
         false},
        {"another product",
         "<list><package><name>Capstow</name><packageType>1</packageType><version>99</version></package></"
         "list>",
         false},
        {"not XML", "<list><package>", false},
        {"no root", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(c.xml), c.expected) << c.what;
    }
}

// The bytes compressed by Python's zlib.
std::string Compressed(const std::string& bytes)
{
    TestSupport::ToolOptions options;
    options.input = bytes;
    TestSupport::ToolResult zip = TestSupport::RunTool(
        {"python3", "-c",
         "import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))"},
        options);
    EXPECT_TRUE(zip.Succeeded()) << zip.Describe();
    return zip.out;
}

// The list as the server stores it: checked by xmllint, compressed by Python's zlib.
std::string ServedList(const std::string& xml)
{
    TestSupport::ScratchFolder scratch("update-list");
    const std::string file = (scratch.Path() / "list.xml").string();
    std::ofstream(file) << xml;
    TestSupport::ToolResult lint = TestSupport::RunTool({"xmllint", "--noout", file});
    EXPECT_TRUE(lint.Succeeded()) << lint.Describe();
    return Compressed(xml);
}

const char kNewer[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates><package><name>Cutlane</name>"
                      "<packageType>1</packageType><version>7.0.10</version></package></updates>\n";
const char kSame[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates><package><name>Cutlane</name>"
                     "<packageType>1</packageType><version>7.0.9.0</version></package></updates>\n";

struct Shown
{
    UnicodeString text;
    int kind;
};

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("python3");
        ORBELLE_REQUIRE_TOOL("xmllint");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        check.FileVersion = u"7.0.9.0";
        check.Message = [this](const UnicodeString& text, int kind, MsgDlgStdButtons) {
            shown.push_back({text, kind});
            return answer;
        };
        Platform::SetShellLauncher([this](const std::vector<std::u16string>& argv, const std::u16string&) {
            opened.push_back(UnicodeString(argv.back()));
            return true;
        });
    }
    void TearDown() override
    {
        Platform::SetShellLauncher({});
        CoUninitialize();
    }

    static void ListAt(const std::string& url)
    {
        QivRegistry(HKEY_LOCAL_MACHINE, UpdateRegistryKey).WriteString(u"UpdateListURL", UnicodeString(url));
    }

    // The whole check: it ends on this thread, from the event loop.
    void Run(bool silent)
    {
        check.CheckForUpdates(silent);
        EXPECT_TRUE(check.Running());
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return !check.Running(); }, 120000));
    }

    UpdateCheck check{nullptr};
    std::vector<Shown> shown;
    std::vector<UnicodeString> opened;
    int answer = mrYes;
};

TEST_F(UpdateCheckTest, ManualCheckOffersTheDownloadOrSaysThereIsNone)
{
    const std::string newer = ServedList(kNewer);
    const std::string same = ServedList(kSame);
    LoopbackServer server([&](const Request& request) {
        if (request.line.starts_with("GET /newer ")) {
            return Answer("200 OK", newer);
        }
        return Answer("200 OK", same);
    });
    ListAt(server.Url("/newer"));
    Run(false);
    EXPECT_TRUE(check.FUpdateAvailable);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"There is an update available for your version. Do you want to download it?");
    EXPECT_EQ(shown[0].kind, 3);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], UnicodeString(UpdateDownloadLink));

    // "No" opens nothing.
    answer = mrNo;
    Run(false);
    EXPECT_EQ(opened.size(), 1u);

    shown.clear();
    ListAt(server.Url("/same"));
    Run(false);
    EXPECT_FALSE(check.FUpdateAvailable);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"There are no updates available at this time.");
    EXPECT_EQ(shown[0].kind, 2);
}

TEST_F(UpdateCheckTest, DownloadErrorsNameTheCause)
{
    const std::string notXml = Compressed("<updates><package>");
    // 5 MiB of blanks in a well-formed list: past the inflated bound of 4 MiB.
    const std::string inflatesTooFar = ServedList("<updates>" + std::string(5 << 20, ' ') + "</updates>");
    LoopbackServer server([&](const Request& request) {
        if (request.line.starts_with("GET /missing ")) {
            return Answer("404 Not Found", "no");
        }
        if (request.line.starts_with("GET /broken ")) {
            return Answer("500 Internal Server Error", "it broke");
        }
        if (request.line.starts_with("GET /notxml ")) {
            return Answer("200 OK", notXml);
        }
        if (request.line.starts_with("GET /huge ")) {
            return Answer("200 OK", inflatesTooFar);
        }
        if (request.line.starts_with("GET /empty ")) {
            return Answer("200 OK", "");
        }
        return Answer("200 OK", "this is not zlib data");
    });
    int closedPort = 0;
    {
        LoopbackServer gone([](const Request&) { return std::string(); });
        closedPort = gone.Port();
    }
    struct Case
    {
        std::string url;
        const char16_t* message;
    };
    const Case cases[] = {
        {server.Url("/missing"), u"Download URL-address is not correct."},
        {server.Url("/broken"), u"Could not download file (500)."},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/list",
         u"Could not connect to the server. Please check your Internet connection and try again."},
        // A broken list is no list: it does not say there are no updates.
        {server.Url("/garbage"), u"The update list from the server could not be read."},
        {server.Url("/empty"), u"The update list from the server could not be read."},
        {server.Url("/notxml"), u"The update list from the server could not be read."},
        {server.Url("/huge"), u"The update list from the server could not be read."},
    };
    for (const Case& c : cases) {
        shown.clear();
        ListAt(c.url);
        Run(false);
        ASSERT_EQ(shown.size(), 1u) << c.url;
        EXPECT_EQ(shown[0].text, c.message) << c.url;
        EXPECT_EQ(shown[0].kind, 1) << c.url;
        EXPECT_FALSE(check.FUpdateAvailable);
        // The silent check shows nothing, whatever happened.
        shown.clear();
        Run(true);
        EXPECT_TRUE(shown.empty()) << c.url;
    }
}

TEST_F(UpdateCheckTest, StartUpTimerRunsOnceAndAsksOnlyForAnUpdate)
{
    const std::string newer = ServedList(kNewer);
    LoopbackServer server([&](const Request&) { return Answer("200 OK", newer); });
    ListAt(server.Url("/newer"));
    TTimer timer(nullptr);
    timer.SetEnabled(true);
    check.TimerUpdateTimer(&timer);
    EXPECT_FALSE(timer.Enabled());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !check.Running(); }, 120000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 3);
    EXPECT_EQ(opened.size(), 1u);
}

// Peak resident memory of this process since the last ResetPeakMemory, in bytes.
int64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

// Where the kernel cannot reset the mark, PeakMemory keeps the peak since the process began,
// which bounds every case all the same.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr int64_t kMemoryBound = 256 << 20;

// Servers that send too much or too slowly: each check ends within its limits as the failure it
// is, in memory well under the bound, and the window's thread serves its timer while the check
// runs (the server answers only once it has).
TEST_F(UpdateCheckTest, HostileServersEndWithinTheLimitsWhileTheWindowAnswers)
{
    // The limits are the program's own (their defaults are checked below), but for the slow
    // server's deadline, shortened so that its case ends in seconds.
    const DownloadLimits program = check.Limits;
    struct Case
    {
        const char* what;
        std::function<void(Connection&)> serve;
        uint64_t offered; // bytes the server would send at most (0: no end)
        const char16_t* message;
        int deadline; // milliseconds; 0: the program's
    };
    const Case cases[] = {
        {"an answer of 2 GiB",
         [](Connection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n") && SendZeros(c, 2 * kGiB);
         },
         2 * kGiB, u"Could not download file (200).", 0},
        {"a chunked answer without end",
         [](Connection& c) {
             if (c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
                 SendChunksForEver(c);
             }
         },
         0, u"Could not download file (200).", 0},
        {"a 404 with a body of 1 GiB",
         [](Connection& c) {
             c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 1073741824\r\n\r\n") && SendZeros(c, kGiB);
         },
         kGiB, u"Download URL-address is not correct.", 0},
        {"one byte every 20 s",
         [](Connection& c) {
             if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx")) {
                 while (c.Pause(std::chrono::seconds(20)) && c.Send("x")) {
                 }
             }
         },
         0, u"Could not download file (200).", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        check.Limits = program;
        if (c.deadline > 0) {
            check.Limits.deadline = c.deadline;
        }
        std::atomic<bool> requested{false};
        std::atomic<int> servedWhileRunning{0};
        std::atomic<uint64_t> sent{0};
        LoopbackServer server(
            [&](const Request&, Connection& connection) {
                requested = true;
                // A hang guard: a check that held the window's thread would never let the timer
                // run.
                TestSupport::WaitFor([&] { return servedWhileRunning > 0; }, std::chrono::seconds(20));
                c.serve(connection);
                sent = connection.Sent();
            },
            Streamed{});
        ListAt(server.Url("/list.xml"));
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.SetOnTimer([&](TObject*) {
            if (requested && check.Running()) {
                ++servedWhileRunning;
            }
        });
        timer.SetEnabled(true);
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        check.CheckForUpdates(false);
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !check.Running(); }, 120000));
        const auto took = std::chrono::steady_clock::now() - start;
        timer.SetEnabled(false);
        EXPECT_GT(servedWhileRunning.load(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].kind, 1);
        EXPECT_FALSE(check.FUpdateAvailable);
        EXPECT_LT(PeakMemory(), kMemoryBound);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return sent > 0; }));
        if (c.offered > 0) {
            // Refused part way: the client stopped reading long before the end.
            EXPECT_LT(sent.load(), c.offered / 4);
        }
        if (c.deadline > 0) {
            // Ended by the deadline, before the server's second byte.
            EXPECT_GE(took, std::chrono::milliseconds(check.Limits.deadline));
            EXPECT_EQ(sent.load(), std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx").size());
        }
    }
}

TEST_F(UpdateCheckTest, AWindowThatClosesEndsTheDownloadUnderWay)
{
    std::atomic<bool> requested{false};
    std::atomic<uint64_t> sent{0};
    LoopbackServer server(
        [&](const Request&, Connection& c) {
            requested = true;
            if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx")) {
                while (c.Pause(std::chrono::seconds(20)) && c.Send("x")) {
                }
            }
            sent = c.Sent();
        },
        Streamed{});
    ListAt(server.Url("/list.xml"));
    auto running = std::make_unique<UpdateCheck>(nullptr);
    running->Message = check.Message;
    running->CheckForUpdates(false);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return requested.load(); }));
    // With the program's limits (a minute) the check would go on; going, it ends the download
    // before the server's second byte and shows nothing.
    running.reset();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return sent > 0; }));
    EXPECT_EQ(sent.load(), std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx").size());
    TestSupport::PumpPast(50);
    EXPECT_TRUE(shown.empty());
}

TEST(DownloadLimitsTest, TheProgramsLimits)
{
    // The check's own limits are the documented defaults: a list of a few KB, 1 MiB at most;
    // a minute for the whole download; a transfer below 32 bytes a second for 20 s ends.
    const UpdateCheck check(nullptr);
    EXPECT_EQ(check.Limits.maxBody, 1024 * 1024);
    EXPECT_EQ(check.Limits.deadline, 60000);
    EXPECT_EQ(check.Limits.lowSpeedBytes, 32);
    EXPECT_EQ(check.Limits.lowSpeedSeconds, 20);
}

class ProxyTest : public UpdateCheckTest
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        QivRegistry(HKEY_LOCAL_MACHINE, UpdateRegistryKey)
            .WriteString(u"ProxyPasswordKey",
                         UnicodeString(BytesToBase64(reinterpret_cast<const BYTE*>(kVariantKey.data()),
                                                     static_cast<int32_t>(kVariantKey.size()))));
    }

    static void UseProxy(int port, const char16_t* user)
    {
        QivRegistry settings(HKEY_CURRENT_USER, UpdateRegistryKey);
        settings.WriteInteger(u"ProxyEnable", 1);
        settings.WriteString(u"ProxyName", u"127.0.0.1");
        settings.WriteInteger(u"ProxyPort", port);
        settings.WriteString(u"ProxyUserName", user);
        settings.WriteString(u"ProxyUserPassword", UnicodeString(kVariantStored));
    }
};

TEST_F(ProxyTest, BasicAuthenticationAtTheProxyAndNoneForABlankUser)
{
    const std::string newer = ServedList(kNewer);
    // "user:https://example.invalid/list.xml"
    LoopbackServer proxy([&](const Request& request) {
        if (request.headers.find(
                "Proxy-Authorization: Basic dXNlcjpodHRwczovL2V4YW1wbGUuaW52YWxpZC9saXN0LnhtbA==\r\n") ==
            std::string::npos) {
            return Answer("407 Proxy Authentication Required", "who are you",
                          "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
        }
        return Answer("200 OK", newer);
    });
    ListAt("http://updates.invalid/list.xml");
    UseProxy(proxy.Port(), u" user ");
    Run(false);
    EXPECT_TRUE(check.FUpdateAvailable);
    ASSERT_FALSE(proxy.Requests().empty());
    EXPECT_TRUE(proxy.Requests().back().line.starts_with("GET http://updates.invalid/list.xml"))
        << proxy.Requests().back().line;

    // A user name of blanks sends no credentials, though the password is still deciphered.
    UseProxy(proxy.Port(), u"   ");
    EXPECT_EQ(ReadProxySettings().password, UnicodeString(kVariantPassword));
    shown.clear();
    Run(false);
    EXPECT_FALSE(check.FUpdateAvailable);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Could not download file (407).");
    EXPECT_EQ(proxy.Requests().back().headers.find("Proxy-Authorization"), std::string::npos);
    // Nothing shown names the password, and the user's hive stays the user's alone.
    for (const Shown& s : shown) {
        EXPECT_EQ(s.text.Pos(UnicodeString(kVariantPassword)), 0);
    }
    struct stat hive
    {
    };
    const std::string path = std::string(std::getenv("ORBELLE_REGISTRY_DIR")) + "/HKEY_CURRENT_USER.reg";
    ASSERT_EQ(stat(path.c_str(), &hive), 0) << path;
    EXPECT_EQ(hive.st_mode & 077, 0u);
}

TEST(ShellFolderTest, ValueWithATrailingBackslash)
{
    // Before anything is stored the user's own folder answers.
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Personal"), UnicodeString(std::getenv("HOME")) + u"/Documents\\");
    QivRegistry folders(HKEY_CURRENT_USER,
                        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    folders.WriteString(u"Personal", u"C:\\Users\\me\\Documents");
    folders.WriteString(u"Desktop", u"C:\\Users\\me\\Desktop\\");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Personal"), u"C:\\Users\\me\\Documents\\");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Desktop"), u"C:\\Users\\me\\Desktop\\");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Missing"), u"\\");
}

TEST(CheckUpdatesOnStartTest, TheCommandInvertsTheMarkAndKeepsIt)
{
    TAction action(nullptr);
    action.SetChecked(false);
    UpdateCheck::ToggleCheckUpdatesOnStart(&action);
    EXPECT_TRUE(action.Checked());
    EXPECT_TRUE(GetSettings().CheckUpdatesOnStart);
    UpdateCheck::ToggleCheckUpdatesOnStart(&action);
    EXPECT_FALSE(action.Checked());
    EXPECT_FALSE(GetSettings().CheckUpdatesOnStart);
}

TEST(DecompressStreamTest, BoundsTheInflatedSize)
{
    std::string plain(100000, 'a');
    TestSupport::ToolOptions options;
    options.input = plain;
    TestSupport::ToolResult zip = TestSupport::RunTool(
        {"python3", "-c",
         "import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))"},
        options);
    if (!zip.started) {
        GTEST_SKIP() << "python3 is not installed";
    }
    for (int64_t limit : {int64_t(100000), int64_t(99999)}) {
        TMemoryStream source;
        source.Write(zip.out.data(), static_cast<int>(zip.out.size()));
        source.SetPosition(0);
        TMemoryStream out;
        EXPECT_EQ(XU_Useful::DecompressStream(&source, &out, limit), limit == 100000) << limit;
        EXPECT_LE(out.Size(), 100000);
    }
    // A stream cut short is not a whole zlib stream.
    TMemoryStream cut;
    cut.Write(zip.out.data(), static_cast<int>(zip.out.size() / 2));
    cut.SetPosition(0);
    TMemoryStream out;
    EXPECT_FALSE(XU_Useful::DecompressStream(&cut, &out));
}

} // namespace
