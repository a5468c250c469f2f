/*
 * Runs the INI class against real files and compares both the values it reads back and the exact
 * bytes it leaves on disk. TempIni gives every test a path with no file behind it, WriteAll and
 * ReadAll reach the raw bytes without the class, and TIniFile works in between. Each test has a
 * file name of its own.
 */
#include "platform/vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TempIni(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. The process id keeps simultaneous runs
    // apart: process 42 gets /tmp/missing-42.ini.
    std::string path =
        std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".ini";
    std::remove(path.c_str());
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it closes at the end of this statement, before the caller
    // opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

UnicodeString U(const std::string& s)
{
    return UnicodeString(s);
}

} // namespace

TEST(IniFileTest, EveryWriteReachesTheFileAndAnotherObjectReadsIt)
{
    const std::string path = TempIni("write-through");
    TIniFile writer(U(path));
    writer.WriteString(u"Paths", u"Last", u"/home/\u00FCser/clips");
    writer.WriteInteger(u"Window", u"Left", -120);
    writer.WriteBool(u"Window", u"Maximized", true);
    writer.WriteString(u"paths", u"LAST", u"/tmp");
    // Four writes leave three keys: paths/LAST matches the existing Paths/Last, so the value is
    // replaced and the first spelling stays.
    EXPECT_EQ(ReadAll(path), "[Paths]\r\nLast=/tmp\r\n\r\n[Window]\r\nLeft=-120\r\nMaximized=1\r\n");

    // A second object (as another program would) sees every write at once, whatever the case of
    // the names.
    TIniFile reader(U(path));
    EXPECT_EQ(reader.ReadString(u"PATHS", u"last", u"none"), u"/tmp");
    EXPECT_EQ(reader.ReadInteger(u"window", u"LEFT", 0), -120);
    EXPECT_TRUE(reader.ReadBool(u"Window", u"Maximized", false));
    EXPECT_EQ(reader.ReadString(u"Window", u"Missing", u"none"), u"none");
    EXPECT_EQ(reader.ReadString(u"Nowhere", u"Left", u"none"), u"none");
    EXPECT_TRUE(reader.SectionExists(u"window"));
    EXPECT_TRUE(reader.ValueExists(u"WINDOW", u"maximized"));
    TStringList sections;
    reader.ReadSections(&sections);
    EXPECT_EQ(sections.CommaText(), u"Paths,Window");
    TStringList keys;
    reader.ReadSection(u"window", &keys);
    EXPECT_EQ(keys.CommaText(), u"Left,Maximized");

    writer.DeleteKey(u"WINDOW", u"left");
    // The reader was made before the key went, so the default 7 shows that it does not answer from
    // an old copy.
    EXPECT_EQ(reader.ReadInteger(u"Window", u"Left", 7), 7);
    writer.EraseSection(u"paths");
    EXPECT_FALSE(reader.SectionExists(u"Paths"));
    EXPECT_EQ(ReadAll(path), "[Window]\r\nMaximized=1\r\n");
    std::remove(path.c_str());
}

TEST(IniFileTest, WritesKeepTheRestOfTheFile)
{
    const std::string path = TempIni("keeps-lines");
    WriteAll(path, "\xEF\xBB\xBF; settings\n[One]\nA = 1\n; note\nB=2\n\n[Two]\nC=3\n[one]\nA=shadowed\n");
    ::chmod(path.c_str(), 0600);
    TIniFile ini(U(path));
    EXPECT_EQ(ini.ReadString(u"one", u"a", u""), u"1") << "the first section and key of a name count";
    ini.WriteString(u"One", u"B", u"two");
    ini.WriteString(u"One", u"New", u"x");
    ini.WriteString(u"Three", u"D", u"4");
    // B changes in place, New goes after the section's last key and before its blank line, and
    // Three is added at the end. LF endings become CRLF, while the byte order mark, the notes and
    // the spaces in A = 1 stay.
    EXPECT_EQ(ReadAll(path),
              "\xEF\xBB\xBF; settings\r\n[One]\r\nA = 1\r\n; note\r\nB=two\r\nNew=x\r\n\r\n[Two]\r\n"
              "C=3\r\n[one]\r\nA=shadowed\r\n\r\n[Three]\r\nD=4\r\n");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file keeps its permissions";
    std::remove(path.c_str());
}

TEST(IniFileTest, MissingFilesReadAsEmptyAndUnwritableOnesRaise)
{
    const std::string path = TempIni("missing");
    TIniFile ini(U(path));
    EXPECT_EQ(ini.ReadString(u"S", u"K", u"default"), u"default");
    EXPECT_FALSE(ini.SectionExists(u"S"));
    ini.DeleteKey(u"S", u"K");
    ini.EraseSection(u"S");
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "nothing to change writes nothing";

    // No folder can be created in /proc, so this write fails even for root.
    TIniFile nowhere(U("/proc/no-such-folder/settings.ini"));
    try {
        nowhere.WriteString(u"S", u"K", u"V");
        FAIL() << "the write did not fail";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), u"Unable to write to /proc/no-such-folder/settings.ini");
    }
}
