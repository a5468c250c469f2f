// The registry store: values and keys over hive files, the file format, and several processes
// sharing one hive.
//
// The store reads ORBELLE_REGISTRY_DIR on every call, so each test points it at a fresh folder of
// its own (below the executable's folder) and puts it back afterwards.

#include "platform/win/WinRegistry.h"
#include "platform/testing/ChildProcess.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;

const char* kChild = ORBELLE_BUILD_DIR "/bin/tests/platform_win_RegistryChild";

Bytes Utf16Data(std::u16string_view s, bool terminate = true)
{
    Bytes out;
    for (char16_t c : s) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminate) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

Bytes Le(uint64_t v, int bytes)
{
    Bytes out;
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Stored
{
    DWORD type = 0;
    Bytes data;
};

std::optional<Stored> Query(HKEY key, const char16_t* name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    Stored stored{type, Bytes(size)};
    if (RegQueryValueExW(key, name, nullptr, &type, stored.data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    stored.data.resize(size);
    return stored;
}

HKEY Create(HKEY parent, const char16_t* path, REGSAM access = KEY_ALL_ACCESS)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

LSTATUS Open(HKEY parent, const char16_t* path, HKEY& key, REGSAM access = KEY_ALL_ACCESS)
{
    key = nullptr;
    return RegOpenKeyExW(parent, path, 0, access, &key);
}

LSTATUS Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data)
{
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

LSTATUS SetDword(HKEY key, const char16_t* name, DWORD value)
{
    return Set(key, name, REG_DWORD, Le(value, 4));
}

std::vector<std::u16string> SubkeyNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        const LSTATUS rc = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        EXPECT_EQ(rc, ERROR_SUCCESS);
        if (rc != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, chars);
    }
    return names;
}

std::vector<std::u16string> ValueNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        const LSTATUS rc = RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        EXPECT_EQ(rc, ERROR_SUCCESS);
        if (rc != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, chars);
    }
    return names;
}

class WinRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("ORBELLE_REGISTRY_DIR");
        if (saved) {
            savedDir_ = saved;
        }
        const char* tmp = std::getenv("TMPDIR");
        base_ = fs::path(saved && *saved ? saved : (tmp && *tmp ? tmp : "/tmp")) / "registry-tests";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        UseFolder(std::string(info->test_suite_name()) + "." + info->name());
    }

    void TearDown() override
    {
        if (savedDir_) {
            ::setenv("ORBELLE_REGISTRY_DIR", savedDir_->c_str(), 1);
        } else {
            ::unsetenv("ORBELLE_REGISTRY_DIR");
        }
    }

    // Points the registry at a fresh folder.
    void UseFolder(const std::string& name)
    {
        dir_ = (base_ / name).string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("ORBELLE_REGISTRY_DIR", dir_.c_str(), 1);
    }

    // Copies the current hive files to a fresh folder and points the registry there, so what
    // follows reads them from disk rather than from this process's memory.
    void ReopenFromCopy(const std::string& name)
    {
        const std::string from = dir_;
        UseFolder(name);
        for (const auto& entry : fs::directory_iterator(from)) {
            if (entry.path().extension() == ".reg") {
                fs::copy_file(entry.path(), fs::path(dir_) / entry.path().filename());
            }
        }
    }

    std::string UserHive() const { return dir_ + "/HKEY_CURRENT_USER.reg"; }

    std::string dir_;
    fs::path base_;
    std::optional<std::string> savedDir_;
};

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1)
{
    const pid_t pid = TestSupport::StartProcess(kChild, args, {}, stdoutFd);
    EXPECT_GT(pid, 0) << "cannot start " << kChild;
    return pid;
}

int WaitExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- Values and keys

TEST_F(WinRegistryTest, EveryValueTypeRoundTripsThroughTheFile)
{
    struct Case
    {
        const char16_t* name;
        DWORD type;
        Bytes data;
    };
    Bytes longBinary;
    for (int i = 0; i < 300; ++i) {
        longBinary.push_back(static_cast<BYTE>(i * 7));
    }
    const std::vector<Case> cases = {
        {u"Text", REG_SZ, Utf16Data(u"C:\\Program Files\\Orbelle \"quoted\" \u00e9\u4e2d\U0001F600")},
        {u"", REG_SZ, Utf16Data(u"the default value")},
        {u"EmptyText", REG_SZ, Utf16Data(u"")},
        {u"NoTerminator", REG_SZ, Utf16Data(u"abc", false)},
        {u"TwoLines", REG_SZ, Utf16Data(u"first\r\nsecond")},
        {u"OddSize", REG_SZ, Bytes{0x41, 0x00, 0x42}},
        {u"Expand", REG_EXPAND_SZ, Utf16Data(u"%HOME%\\Videos")},
        {u"Count", REG_DWORD, Le(10, 4)},
        {u"AllBits", REG_DWORD, Le(0xFFFFFFFFu, 4)},
        {u"ShortDword", REG_DWORD, Le(7, 2)},
        {u"Big", REG_QWORD, Le(0x0123456789ABCDEFull, 8)},
        {u"Binary", REG_BINARY, Bytes{0x00, 0x01, 0xFE, 0xFF}},
        {u"LongBinary", REG_BINARY, longBinary},
        {u"EmptyBinary", REG_BINARY, Bytes{}},
        {u"Multi", REG_MULTI_SZ, Utf16Data(std::u16string_view(u"one\0two\0\0", 9), false)},
        {u"None", REG_NONE, Bytes{}},
        {u"OtherType", 0x12345u, Bytes{0x09}},
        {u"Name with \"quotes\" and \\ = [x]", REG_DWORD, Le(1, 4)},
    };
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Orbelle\\RoundTrip");
    for (const auto& c : cases) {
        ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS) << Platform::Utf16ToUtf8(c.name);
    }
    RegCloseKey(key);

    const std::string text = ReadFile(UserHive());
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Orbelle\\RoundTrip]\n"), std::string::npos);
    EXPECT_NE(text.find("\"Count\"=dword:0000000a\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"the default value\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Big\"=hex(b):ef,cd,ab,89,67,45,23,01\n"), std::string::npos);
    EXPECT_NE(text.find("\"Expand\"=hex(2):25,00,48,00"), std::string::npos);
    EXPECT_NE(text.find("\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00"), std::string::npos);
    EXPECT_NE(text.find("\"None\"=hex(0):\n"), std::string::npos);
    EXPECT_NE(text.find("\"Text\"=\"C:\\\\Program Files\\\\Orbelle \\\"quoted\\\" \xC3\xA9"),
              std::string::npos);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }

    ReopenFromCopy("copy");
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Orbelle\\RoundTrip", key, KEY_READ), ERROR_SUCCESS);
    std::vector<std::u16string> expectedOrder;
    for (const auto& c : cases) {
        const auto stored = Query(key, c.name);
        ASSERT_TRUE(stored) << Platform::Utf16ToUtf8(c.name);
        EXPECT_EQ(stored->type, c.type) << Platform::Utf16ToUtf8(c.name);
        EXPECT_EQ(stored->data, c.data) << Platform::Utf16ToUtf8(c.name);
        expectedOrder.emplace_back(c.name);
    }
    EXPECT_EQ(ValueNames(key), expectedOrder);
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, NamesCompareWithoutCaseAndKeepTheirCase)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\MixedCase\\\u00c4rger");
    ASSERT_EQ(SetDword(key, u"ValueName", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"VALUENAME", 2), ERROR_SUCCESS);
    RegCloseKey(key);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\mixedcase\\\u00e4RGER", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    const auto stored = Query(key, u"valuename");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, Le(2, 4));
    EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"ValueName"});
    RegCloseKey(key);

    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software", key), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"MixedCase"});
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, QueryValueFollowsTheSizeRules)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
    ASSERT_EQ(Set(key, u"Text", REG_SZ, Utf16Data(u"abc")), ERROR_SUCCESS);       // 8 bytes
    ASSERT_EQ(Set(key, u"Raw", REG_SZ, Utf16Data(u"abc", false)), ERROR_SUCCESS); // 6 bytes
    ASSERT_EQ(SetDword(key, nullptr, 5), ERROR_SUCCESS);

    struct Case
    {
        const char* what;
        const char16_t* name;
        bool withData;
        bool withSize;
        DWORD sizeIn;
        LSTATUS expected;
        DWORD sizeOut;
        DWORD typeOut;
    };
    const Case cases[] = {
        {"null data asks the size", u"Text", false, true, 0, ERROR_SUCCESS, 8, REG_SZ},
        {"small buffer", u"Text", true, true, 7, ERROR_MORE_DATA, 8, REG_SZ},
        {"zero buffer", u"Text", true, true, 0, ERROR_MORE_DATA, 8, REG_SZ},
        {"exact buffer", u"Text", true, true, 8, ERROR_SUCCESS, 8, REG_SZ},
        {"large buffer", u"Text", true, true, 100, ERROR_SUCCESS, 8, REG_SZ},
        {"no terminator stays as stored", u"Raw", true, true, 100, ERROR_SUCCESS, 6, REG_SZ},
        {"type only", u"Text", false, false, 0, ERROR_SUCCESS, 0, REG_SZ},
        {"data without size", u"Text", true, false, 0, ERROR_INVALID_PARAMETER, 0, 0},
        {"default value by null name", nullptr, true, true, 4, ERROR_SUCCESS, 4, REG_DWORD},
        {"default value by empty name", u"", true, true, 4, ERROR_SUCCESS, 4, REG_DWORD},
        {"missing value", u"Missing", true, true, 100, ERROR_FILE_NOT_FOUND, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BYTE buffer[100];
        std::memset(buffer, 0xCC, sizeof buffer);
        DWORD size = c.sizeIn;
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.withData ? buffer : nullptr,
                                   c.withSize ? &size : nullptr),
                  c.expected);
        if (c.withSize) {
            EXPECT_EQ(size, c.sizeOut);
        }
        EXPECT_EQ(type, c.typeOut);
        if (c.expected == ERROR_SUCCESS && c.withData) {
            const Bytes expected = c.typeOut == REG_DWORD ? Le(5, 4) : Utf16Data(u"abc", c.sizeOut == 8);
            EXPECT_EQ(Bytes(buffer, buffer + size), expected);
            EXPECT_EQ(buffer[size], 0xCC) << "wrote past the data";
        }
    }
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, EnumerationKeepsCreationOrderAndReportsSizes)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Order");
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma-longest"}) {
        RegCloseKey(Create(key, name));
    }
    ASSERT_EQ(Set(key, u"z", REG_BINARY, Bytes(20)), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"yy-longest", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"x", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"z", 3), ERROR_SUCCESS); // replacing keeps the place

    EXPECT_EQ(SubkeyNames(key), (std::vector<std::u16string>{u"beta", u"Alpha", u"gamma-longest"}));
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"z", u"yy-longest", u"x"}));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                               &maxValueName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKey, 13u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxValueName, 10u);
    EXPECT_EQ(maxValue, 4u);

    // A name buffer one character short (no room for the terminator).
    WCHAR name[16];
    DWORD chars = 5;
    EXPECT_EQ(RegEnumKeyExW(key, 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    chars = 4;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    chars = 6;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(chars, 5u);
    EXPECT_EQ(std::u16string(name), u"Alpha");
    chars = 16;
    EXPECT_EQ(RegEnumKeyExW(key, 3, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Value enumeration: data size rules as for queries.
    DWORD type = 0;
    BYTE data[2];
    DWORD size = sizeof data;
    chars = 16;
    EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    chars = 1;
    EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    chars = 16;
    EXPECT_EQ(RegEnumValueW(key, 3, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Deleting one in the middle moves the later ones up.
    ASSERT_EQ(RegDeleteValueW(key, u"YY-LONGEST"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(key, u"BETA"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"z", u"x"}));
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::u16string>{u"Alpha", u"gamma-longest"}));
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, DeleteRules)
{
    HKEY top = Create(HKEY_CURRENT_USER, u"Software\\Del");
    RegCloseKey(Create(top, u"Parent\\Child\\Grandchild"));
    HKEY child = nullptr;
    ASSERT_EQ(Open(top, u"Parent\\Child", child), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(child, u"v", 1), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyW(top, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(top, u"Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(top, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(child, u"missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(top, u"Parent\\Child\\Grandchild"), ERROR_SUCCESS);
    HKEY probe = nullptr;
    EXPECT_EQ(Open(top, u"Parent\\Child\\Grandchild", probe), ERROR_FILE_NOT_FOUND);

    // A tree delete removes everything below; the handle to a deleted key says so.
    RegCloseKey(Create(child, u"Again\\Deeper"));
    EXPECT_EQ(RegDeleteTreeW(top, u"Parent"), ERROR_SUCCESS);
    EXPECT_EQ(Open(top, u"Parent", probe), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetDword(child, u"v", 2), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteTreeW(top, u"Parent"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(child);

    // A tree delete without a subkey empties the key and keeps it.
    RegCloseKey(Create(top, u"Sub"));
    ASSERT_EQ(SetDword(top, u"w", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(top, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(top);
}

TEST_F(WinRegistryTest, AccessMaskAndHandleChecks)
{
    HKEY writable = Create(HKEY_CURRENT_USER, u"Software\\Access");
    ASSERT_EQ(SetDword(writable, u"v", 1), ERROR_SUCCESS);
    RegCloseKey(Create(writable, u"Existing"));
    RegCloseKey(writable);

    HKEY readOnly = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Access", readOnly, KEY_READ), ERROR_SUCCESS);
    EXPECT_TRUE(Query(readOnly, u"v"));
    EXPECT_EQ(SetDword(readOnly, u"v", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(readOnly, u"v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(readOnly, u"Existing"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(sub, nullptr);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(readOnly, u"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(sub);
    EXPECT_EQ(Query(readOnly, u"v")->data, Le(1, 4));
    RegCloseKey(readOnly);

    HKEY writeOnly = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Access", writeOnly, KEY_SET_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(writeOnly, u"v", 3), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writeOnly, u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    WCHAR name[8];
    DWORD chars = 8;
    EXPECT_EQ(RegEnumKeyExW(writeOnly, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(writeOnly), ERROR_SUCCESS);

    // A closed handle is refused, not used.
    EXPECT_EQ(RegCloseKey(writeOnly), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(writeOnly, u"v", 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // Paths: a missing key, an empty name inside a path, names the file cannot hold.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Nothing", sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\\\Access", sub), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"\\Software", sub), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Access\\", sub), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExW(sub, u"Two\nLines", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &writable, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetDword(sub, u"Two\nLines", 1), ERROR_INVALID_PARAMETER);
    RegCloseKey(sub);
}

// ---- The file format

TEST_F(WinRegistryTest, ParserReadsTheEditorFormat)
{
    struct Case
    {
        const char* what;
        std::string file;
        const char16_t* key;
        const char16_t* value;
        DWORD type;
        Bytes data;
    };
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    std::string utf16File = "\xFF\xFE";
    for (char16_t c : std::u16string(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                                     u"\"\u00dcber\"=\"\u4e2d\"\r\n")) {
        utf16File.push_back(static_cast<char>(c & 0xFF));
        utf16File.push_back(static_cast<char>(c >> 8));
    }
    const std::vector<Case> cases = {
        {"escapes", header + "[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"C:\\\\dir\\\\ \\\"q\\\"\"\r\n", u"K", u"a",
         REG_SZ, Utf16Data(u"C:\\dir\\ \"q\"")},
        {"escaped quote in a name", header + "[HKEY_CURRENT_USER\\K]\n\"na\\\"me=\"=\"v\"\n", u"K",
         u"na\"me=", REG_SZ, Utf16Data(u"v")},
        {"default value", header + "[HKEY_CURRENT_USER\\K]\n@=\"d\"\n", u"K", u"", REG_SZ, Utf16Data(u"d")},
        {"empty text", header + "[HKEY_CURRENT_USER\\K]\n\"e\"=\"\"\n", u"K", u"e", REG_SZ, Utf16Data(u"")},
        {"dword", header + "[HKEY_CURRENT_USER\\K]\n\"n\"=dword:0000000a\n", u"K", u"n", REG_DWORD,
         Le(10, 4)},
        {"short dword", header + "[HKEY_CURRENT_USER\\K]\n\"n\"=dword:FF\n", u"K", u"n", REG_DWORD,
         Le(255, 4)},
        {"binary", header + "[HKEY_CURRENT_USER\\K]\n\"b\"=hex:01,02,ff\n", u"K", u"b", REG_BINARY,
         Bytes{1, 2, 0xFF}},
        {"empty binary", header + "[HKEY_CURRENT_USER\\K]\n\"b\"=hex:\n", u"K", u"b", REG_BINARY, Bytes{}},
        {"expand text", header + "[HKEY_CURRENT_USER\\K]\n\"x\"=hex(2):25,00,00,00\n", u"K", u"x",
         REG_EXPAND_SZ, Bytes{0x25, 0, 0, 0}},
        {"multi text", header + "[HKEY_CURRENT_USER\\K]\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\n", u"K",
         u"m", REG_MULTI_SZ, Utf16Data(std::u16string_view(u"a\0b\0\0", 5), false)},
        {"qword", header + "[HKEY_CURRENT_USER\\K]\n\"q\"=hex(b):01,00,00,00,00,00,00,80\n", u"K", u"q",
         REG_QWORD, Le(0x8000000000000001ull, 8)},
        {"none", header + "[HKEY_CURRENT_USER\\K]\n\"z\"=hex(0):\n", u"K", u"z", REG_NONE, Bytes{}},
        {"continuation lines", header + "[HKEY_CURRENT_USER\\K]\n\"c\"=hex:01,02,\\\n  03,04,\\\r\n\t05\n",
         u"K", u"c", REG_BINARY, Bytes{1, 2, 3, 4, 5}},
        {"comments and blank lines",
         header + "; comment\n\n[HKEY_CURRENT_USER\\K]\n; another\n\"a\"=dword:1\n\n", u"K", u"a", REG_DWORD,
         Le(1, 4)},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF" + header + "[HKEY_CURRENT_USER\\K\xC3\xA4]\n\"\xC3\xBC\"=\"1\"\n", u"K\u00e4",
         u"\u00fc", REG_SZ, Utf16Data(u"1")},
        {"UTF-16LE with a byte order mark", utf16File, u"K", u"\u00fcber", REG_SZ, Utf16Data(u"\u4e2d")},
        {"a key in two sections",
         header + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\k]\n\"a\"=\"2\"\n", u"K", u"a",
         REG_SZ, Utf16Data(u"2")},
        {"root values", header + "[HKEY_CURRENT_USER]\n\"r\"=dword:2\n", u"", u"r", REG_DWORD, Le(2, 4)},
        {"root name in another case", header + "[hkey_current_user\\K]\n\"a\"=dword:3\n", u"K", u"a",
         REG_DWORD, Le(3, 4)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseFolder("parse" + std::to_string(n++));
        WriteFile(UserHive(), c.file);
        HKEY key = nullptr;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, c.key, key, KEY_READ), ERROR_SUCCESS);
        const auto stored = Query(key, c.value);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, c.type);
        EXPECT_EQ(stored->data, c.data);
        RegCloseKey(key);
    }
}

TEST_F(WinRegistryTest, ParserRefusesWhatItDoesNotUnderstand)
{
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string key = header + "[HKEY_CURRENT_USER\\K]\n";
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n"},
        {"old header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n"},
        {"unknown escape", key + "\"a\"=\"x\\n\"\n"},
        {"unclosed text", key + "\"a\"=\"x\n"},
        {"text after the value", key + "\"a\"=\"x\" y\n"},
        {"value before any key", header + "\"a\"=\"1\"\n"},
        {"dword not hex", key + "\"a\"=dword:xyz\n"},
        {"dword too long", key + "\"a\"=dword:123456789\n"},
        {"byte not hex", key + "\"a\"=hex:01,0g\n"},
        {"byte too long", key + "\"a\"=hex:123\n"},
        {"hex type not hex", key + "\"a\"=hex(z):01\n"},
        {"continuation at the end of the file", key + "\"a\"=hex:01,\\"},
        {"unknown data", key + "\"a\"=word:1\n"},
        {"missing equals", key + "\"a\" \"1\"\n"},
        {"unquoted name", key + "a=\"1\"\n"},
        {"unknown root", header + "[HKEY_SOMETHING\\K]\n"},
        {"another root's key", header + "[HKEY_LOCAL_MACHINE\\K]\n"},
        {"key deletion", header + "[-HKEY_CURRENT_USER\\K]\n"},
        {"value deletion", key + "\"a\"=-\n"},
        {"empty name in a key path", header + "[HKEY_CURRENT_USER\\A\\\\B]\n"},
        {"unclosed key line", header + "[HKEY_CURRENT_USER\\K\n"},
        {"stray line", key + "hello\n"},
        {"invalid UTF-8", key + "\"a\"=\"\xC3\x28\"\n"},
        {"UTF-16 with an odd byte count", std::string("\xFF\xFE"
                                                      "W\0i\0n",
                                                      7)},
        {"empty file", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseFolder("bad" + std::to_string(n++));
        WriteFile(UserHive(), c.file);
        HKEY k = nullptr;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Open(HKEY_CURRENT_USER, u"K", k, KEY_READ), ERROR_REGISTRY_CORRUPT);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(UserHive()), std::string::npos) << message;
        EXPECT_EQ(ReadFile(UserHive()), c.file);
    }
}

TEST_F(WinRegistryTest, DamagedHiveIsKeptAndRefused)
{
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:zz\n";
    WriteFile(UserHive(), damaged);
    HKEY key = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software", key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"v", 1), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software"), ERROR_REGISTRY_CORRUPT);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"v", nullptr, nullptr, nullptr, &size),
              ERROR_REGISTRY_CORRUPT);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(UserHive()), damaged);

    // One message naming the file and the line, however many calls fail.
    const size_t first = message.find(UserHive());
    ASSERT_NE(first, std::string::npos) << message;
    EXPECT_EQ(message.find(UserHive(), first + 1), std::string::npos) << message;
    EXPECT_NE(message.find("line 4"), std::string::npos) << message;

    // The other roots of the folder are not affected.
    HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software\\Fine");
    EXPECT_EQ(SetDword(machine, u"v", 1), ERROR_SUCCESS);
    RegCloseKey(machine);

    // Once the user repairs the file, the root works again.
    WriteFile(UserHive(),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n");
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software", key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, u"a")->data, Le(1, 4));
    EXPECT_EQ(SetDword(key, u"b", 2), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A value set again as it stands leaves the hive's file alone (the file is replaced whole on each
// change, which waits for the disk); a change of its data or of its type is written.
TEST_F(WinRegistryTest, TheSameValueSetAgainWritesNoFile)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Again");
    const DWORD one = 1, two = 2;
    const auto set = [&](DWORD type, const DWORD& value) {
        return RegSetValueExW(key, u"Count", 0, type, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    };
    ASSERT_EQ(set(REG_DWORD, one), ERROR_SUCCESS);
    const auto file = [&] {
        struct stat st
        {
        };
        return ::stat(UserHive().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = file();
    ASSERT_NE(first, ino_t(0));
    EXPECT_EQ(set(REG_DWORD, one), ERROR_SUCCESS);
    EXPECT_EQ(file(), first) << "the same value was written again";
    EXPECT_EQ(set(REG_DWORD, two), ERROR_SUCCESS);
    const ino_t second = file();
    EXPECT_NE(second, first) << "a new value was not written";
    EXPECT_EQ(set(REG_BINARY, two), ERROR_SUCCESS);
    EXPECT_NE(file(), second) << "a new type was not written";
    DWORD type = 0, read = 0, size = sizeof(read);
    ASSERT_EQ(RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(read, two);
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, MissingHiveIsEmptyAndIsCreatedOnWrite)
{
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software", key), ERROR_FILE_NOT_FOUND);
    DWORD subKeys = 9;
    ASSERT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_FALSE(fs::exists(UserHive()));

    // The folder itself is made when missing.
    ::setenv("ORBELLE_REGISTRY_DIR", (dir_ + "/not/yet").c_str(), 1);
    key = Create(HKEY_CURRENT_USER, u"Software\\Made");
    RegCloseKey(key);
    const fs::path made = dir_ + "/not/yet/HKEY_CURRENT_USER.reg";
    ASSERT_TRUE(fs::exists(made));
    // The user's hive is readable by the user only, as on Windows.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(WinRegistryTest, ShellFolderValuesComeFromTheUsersFoldersUntilOneIsWritten)
{
    const std::string home = std::getenv("HOME");
    const auto text = [](const std::optional<Stored>& stored) {
        if (!stored || stored->type != REG_SZ || stored->data.size() < 2) {
            return std::string("<none>");
        }
        std::u16string wide(reinterpret_cast<const char16_t*>(stored->data.data()), stored->data.size() / 2);
        wide.pop_back(); // the terminating zero
        return Platform::Utf16ToUtf8(wide);
    };
    struct Case
    {
        const char16_t* key;
        const char16_t* value;
        std::string expected;
    };
    const Case cases[] = {
        {u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"My Video",
         home + "/Videos"},
        {u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"personal",
         home + "/Documents"},
        {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", u"My Pictures",
         home + "/Pictures"},
        {u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"No Such Folder",
         "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.value));
        HKEY key = nullptr;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, c.key, key, KEY_READ), ERROR_SUCCESS) << "opens on an empty hive";
        EXPECT_EQ(text(Query(key, c.value)), c.expected);
        RegCloseKey(key);
    }
    EXPECT_FALSE(fs::exists(UserHive())) << "reading writes nothing";
    // Only the user's keys answer.
    HKEY machine = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, cases[0].key, machine, KEY_READ), ERROR_FILE_NOT_FOUND);

    // A stored value is what is read, also after the key exists in the hive.
    HKEY key = Create(HKEY_CURRENT_USER, cases[0].key);
    ASSERT_EQ(Set(key, u"My Video", REG_SZ, Utf16Data(u"/srv/video")), ERROR_SUCCESS);
    EXPECT_EQ(text(Query(key, u"My Video")), "/srv/video");
    EXPECT_EQ(text(Query(key, u"Personal")), home + "/Documents");
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, ThreadsOfOneProcessShareTheStore)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) != ERROR_SUCCESS) {
                ++failures;
                return;
            }
            for (DWORD i = 0; i < 50; ++i) {
                const std::u16string name =
                    Platform::Utf8ToUtf16("T" + std::to_string(t) + "_" + std::to_string(i));
                if (SetDword(key, name.c_str(), i) != ERROR_SUCCESS || !Query(key, name.c_str())) {
                    ++failures;
                }
            }
            RegCloseKey(key);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    ReopenFromCopy("copy");
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Threads", key, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), 200u);
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, ReadOnlyFolderRefusesWritesButReads)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Installed");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string hive = dir_ + "/HKEY_LOCAL_MACHINE.reg";
    const std::string before = ReadFile(hive);
    // With and without the lock file (an installation may ship none).
    for (bool withLock : {true, false}) {
        SCOPED_TRACE(withLock);
        ::chmod(dir_.c_str(), 0755);
        if (!withLock) {
            fs::remove(hive + ".lock");
        }
        ::chmod(dir_.c_str(), 0555);
        ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Installed", key, KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(Query(key, u"v")->data, Le(1, 4));
        RegCloseKey(key);
        ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Installed", key), ERROR_SUCCESS);
        EXPECT_EQ(SetDword(key, u"v", 2), ERROR_ACCESS_DENIED);
        HKEY sub = nullptr;
        EXPECT_EQ(RegCreateKeyExW(key, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
                  ERROR_ACCESS_DENIED);
        EXPECT_EQ(Query(key, u"v")->data, Le(1, 4));
        RegCloseKey(key);
        EXPECT_EQ(ReadFile(hive), before);
    }
    ::chmod(dir_.c_str(), 0755);
}

TEST_F(WinRegistryTest, HivePathsFollowTheSettings)
{
    EXPECT_EQ(Platform::RegistryHivePath(HKEY_CURRENT_USER), dir_ + "/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(Platform::RegistryHivePath(HKEY_CLASSES_ROOT), dir_ + "/HKEY_CLASSES_ROOT.reg");
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software");
    EXPECT_EQ(Platform::RegistryHivePath(key), dir_ + "/HKEY_LOCAL_MACHINE.reg");
    RegCloseKey(key);
    EXPECT_EQ(Platform::RegistryHivePath(HKEY_USERS), "");

    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> savedConfig = config ? std::optional<std::string>(config) : std::nullopt;
    ::unsetenv("ORBELLE_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(Platform::RegistryHivePath(HKEY_CURRENT_USER),
              "/some/config/orbelle/registry/HKEY_CURRENT_USER.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Platform::RegistryHivePath(HKEY_CURRENT_USER),
              std::string(std::getenv("HOME")) + "/.config/orbelle/registry/HKEY_CURRENT_USER.reg");
    // The machine-wide hives belong to the installation: here the build tree.
    EXPECT_EQ(fs::path(Platform::RegistryHivePath(HKEY_LOCAL_MACHINE)),
              fs::canonical(ORBELLE_BUILD_DIR) / "registry" / "HKEY_LOCAL_MACHINE.reg");
    if (savedConfig) {
        ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    }
}

// ---- Several processes

TEST_F(WinRegistryTest, ReaderSeesAnotherProcessWrite)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Shared");
    ASSERT_EQ(SetDword(key, u"Seen", 1), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, u"Seen")->data, Le(1, 4));
    for (DWORD v : {2u, 3u}) {
        const pid_t pid = Spawn({kChild, "set", "Seen", std::to_string(v)});
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitExit(pid), 0);
        EXPECT_EQ(Query(key, u"Seen")->data, Le(v, 4));
    }
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t a = Spawn({kChild, "write", "A", "1000"});
    const pid_t b = Spawn({kChild, "write", "B", "1000"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(WaitExit(a), 0);
    EXPECT_EQ(WaitExit(b), 0);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", static_cast<int>(seconds));

    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Shared", key, KEY_READ), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2000u);
    for (const char* prefix : {"A", "B"}) {
        for (DWORD i = 0; i < 1000; ++i) {
            const std::u16string name = Platform::Utf8ToUtf16(prefix + std::to_string(i));
            const auto stored = Query(key, name.c_str());
            ASSERT_TRUE(stored) << prefix << i;
            EXPECT_EQ(stored->data, Le(i, 4)) << prefix << i;
        }
    }
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, KilledWriterLeavesAWholeHive)
{
    // A large value makes every write of the hive long, so the kill often lands inside one.
    Bytes ballast(1 << 20);
    for (size_t i = 0; i < ballast.size(); ++i) {
        ballast[i] = static_cast<BYTE>(i * 31);
    }
    HKEY shared = Create(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Shared");
    ASSERT_EQ(Set(shared, u"Ballast", REG_BINARY, ballast), ERROR_SUCCESS);
    RegCloseKey(shared);

    // Each round kills the writer at another moment of its write cycle.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const std::string prefix = "K" + std::to_string(round) + "_";
        const pid_t pid = Spawn({kChild, "endless", prefix}, pipeFds[1]);
        ::close(pipeFds[1]);
        ASSERT_GT(pid, 0);
        // Read the indexes of finished writes until enough are done, then kill mid-stream.
        const int target = 3 + round;
        int lastDone = -1;
        std::string pending;
        char buffer[256];
        while (lastDone < target) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                lastDone = std::stoi(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        ::usleep(static_cast<useconds_t>(round * 5000));
        ::kill(pid, SIGKILL);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GE(lastDone, target);

        // Read the hive as a new process would: from the file.
        ReopenFromCopy("after-kill" + std::to_string(round));
        HKEY key = nullptr;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Shared", key, KEY_READ), ERROR_SUCCESS);
        const auto kept = Query(key, u"Ballast");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->data, ballast);
        for (int i = 0; i <= lastDone; ++i) {
            const std::u16string name = Platform::Utf8ToUtf16(prefix + std::to_string(i));
            const auto stored = Query(key, name.c_str());
            ASSERT_TRUE(stored) << i;
            ASSERT_EQ(stored->data.size(), 512u);
            EXPECT_EQ(stored->data[1], static_cast<BYTE>(i + 1));
        }
        RegCloseKey(key);
    }
}

} // namespace
