/*
 * Exercises the compound-file calls (StgOpenStorage, IStorage, IStream) on a store that the
 * external gsf tool builds anew for each test, so reader and writer share no code. The fixture
 * writes the source files, runs the tool and keeps the store's path; Open and ReadStream then do
 * the calls the tests repeat. Results are checked both through COM and from outside: by comparing
 * the raw bytes of the file, by listing it with gsf and, where available, by reading it with
 * Python's olefile. The last test damages copies of the good file and expects failure codes.
 * Storages must be released before a file is compared, reopened or handed to another reader.
 */
#include "platform/com/Com.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Com::ComPtr;

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Spit(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next call opens it. Truncating matters where a path is reused: a shorter content
    // must not keep the tail of a longer one.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::u16string Wide(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// The element names of a file as another reader sees them (gsf list: "f <date> <size> <name>").
std::vector<std::string> GsfList(const std::string& file)
{
    const TestSupport::ToolResult r = TestSupport::RunTool({"gsf", "list", file});
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    std::vector<std::string> names;
    // Walks the output line by line; a last line without a newline is still taken, and then ends
    // the loop.
    size_t at = 0;
    while (at < r.out.size()) {
        const size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? r.out.size() : end + 1;
        if (line.size() > 2 && (line[0] == 'f' || line[0] == 'd') &&
            line.find("*root*") == std::string::npos) {
            // The name is whatever follows the last space, so this works only for element names
            // without spaces, as the ones used here are.
            names.push_back(line.substr(line.rfind(' ') + 1));
        }
    }
    return names;
}

class ComStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("gsf");
        // A thumbnail store as another program writes it: two picture streams and a storage.
        Spit(scratch_.File("IMG_1"), thumb1_);
        Spit(scratch_.File("IMG_2"), thumb2_);
        ASSERT_EQ(::mkdir(scratch_.File("Folder").c_str(), 0755), 0);
        Spit(scratch_.File("Folder/Inner"), "inner bytes");
        TestSupport::ToolOptions options;
        // The names on the command line are relative, so the tool has to run in the folder that
        // holds them.
        options.workingFolder = scratch_.Path().string();
        const TestSupport::ToolResult r =
            TestSupport::RunTool({"gsf", "createole", "store.ole", "IMG_1", "Folder", "IMG_2"}, options);
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unset file_.
        ASSERT_TRUE(r.Succeeded()) << r.Describe();
        file_ = scratch_.File("store.ole");
    }

    // Checks with EXPECT because a fatal assertion needs a function returning void. On failure the
    // caller gets a null pointer back, which is why the tests assert the result before using it.
    ComPtr<IStorage> Open(DWORD mode)
    {
        ComPtr<IStorage> storage;
        EXPECT_HRESULT(S_OK, StgOpenStorage(Wide(file_).c_str(), nullptr, mode, nullptr, 0, storage.Put()));
        return storage;
    }

    // Reads a stream as the thumbnail store does: open exclusively, size from Stat, one Read.
    static HRESULT ReadStream(IStorage* storage, const char16_t* name, std::string& out)
    {
        // Released on return, which ends the exclusive open, so the next call can open the same
        // element again.
        ComPtr<IStream> stream;
        HRESULT hr =
            storage->OpenStream(name, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
        if (FAILED(hr)) {
            return hr;
        }
        STATSTG stat;
        // Without a name in the result there is nothing to free afterwards.
        hr = stream->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(hr)) {
            return hr;
        }
        out.assign(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
        ULONG got = 0;
        hr = stream->Read(out.data(), static_cast<ULONG>(out.size()), &got);
        // Cuts the buffer to what was delivered, so a short read leaves no zero padding that could
        // pass for content. When OpenStream or Stat fails, out keeps its former content.
        out.resize(got);
        return hr;
    }

    TestSupport::ScratchFolder scratch_{"storage-test"};
    // Each test runs on its own fixture object, so SetUp builds this file again and a test may
    // change or lock it freely.
    std::string file_;
    // Larger than the mini-stream cutoff (4096 bytes), so one lives in big sectors.
    std::string thumb1_ = std::string(5000, 'a') + "end of one";
    // At 18 bytes this is below the cutoff and is kept in the mini stream, so the two pictures
    // cover both ways of storing a stream.
    std::string thumb2_ = "the second picture";
};

TEST_F(ComStorageTest, ReadsStreamsAndStatisticsOfAnotherProgramsFile)
{
    EXPECT_HRESULT(S_OK, StgIsStorageFile(Wide(file_).c_str()));
    const std::string before = Slurp(file_);
    // Opened for writing on purpose: the byte comparison at the end then shows that write access
    // alone does not alter the file.
    ComPtr<IStorage> storage = Open(STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(storage);
    std::string bytes;
    ASSERT_HRESULT(S_OK, ReadStream(storage.Get(), u"IMG_1", bytes));
    EXPECT_EQ(bytes, thumb1_);
    ASSERT_HRESULT(S_OK, ReadStream(storage.Get(), u"img_2", bytes)) << "names compare without case";
    EXPECT_EQ(bytes, thumb2_);

    ComPtr<IStream> stream;
    ASSERT_HRESULT(S_OK,
                   storage->OpenStream(u"IMG_2", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()));
    STATSTG stat;
    // STATFLAG_DEFAULT asks for the name too, which is allocated for the caller and has to be
    // freed below.
    ASSERT_HRESULT(S_OK, stream->Stat(&stat, STATFLAG_DEFAULT));
    EXPECT_EQ(std::u16string(stat.pwcsName), u"IMG_2");
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, thumb2_.size());
    CoTaskMemFree(stat.pwcsName);
    EXPECT_HRESULT(STG_E_ACCESSDENIED, stream->Write("x", 1, nullptr)) << "nothing is written to the file";

    ComPtr<IStorage> folder;
    ASSERT_HRESULT(S_OK, storage->OpenStorage(u"Folder", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                              nullptr, 0, folder.Put()));
    ASSERT_HRESULT(S_OK, ReadStream(folder.Get(), u"Inner", bytes));
    EXPECT_EQ(bytes, "inner bytes");

    ComPtr<IEnumSTATSTG> elements;
    ASSERT_HRESULT(S_OK, storage->EnumElements(0, nullptr, 0, elements.Put()));
    std::vector<std::pair<std::u16string, DWORD>> seen;
    STATSTG item;
    // The count pointer may be null only because one element is requested at a time.
    while (elements->Next(1, &item, nullptr) == S_OK) {
        seen.emplace_back(item.pwcsName, item.type);
        // The name belongs to the caller on each round; it was copied into seen just before.
        CoTaskMemFree(item.pwcsName);
    }
    // The order of enumeration is not part of what is tested, so both sides are compared sorted.
    // Inner is absent from the expected list because only direct children are enumerated.
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::u16string, DWORD>> expected = {
        {u"Folder", STGTY_STORAGE}, {u"IMG_1", STGTY_STREAM}, {u"IMG_2", STGTY_STREAM}};
    EXPECT_EQ(seen, expected);
    // Released before the comparison, so that anything written on release would show up as well.
    storage = nullptr;
    EXPECT_EQ(Slurp(file_), before) << "reading changes nothing";
}

TEST_F(ComStorageTest, DestroyedElementsAreGoneForOtherReaders)
{
    {
        ComPtr<IStorage> storage = Open(STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
        ASSERT_TRUE(storage);
        ASSERT_HRESULT(S_OK, storage->DestroyElement(u"IMG_1"));
        std::string bytes;
        // The element is gone at once for the storage that destroyed it, not just after reopening.
        EXPECT_HRESULT(STG_E_FILENOTFOUND, ReadStream(storage.Get(), u"IMG_1", bytes));
        ASSERT_HRESULT(S_OK, ReadStream(storage.Get(), u"IMG_2", bytes)) << "the rest stays readable";
        EXPECT_EQ(bytes, thumb2_);
        EXPECT_HRESULT(STG_E_FILENOTFOUND, storage->DestroyElement(u"IMG_1"));
        ComPtr<IStorage> folder;
        ASSERT_HRESULT(S_OK, storage->OpenStorage(u"Folder", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                  nullptr, 0, folder.Put()));
        ASSERT_HRESULT(S_OK, folder->DestroyElement(u"Inner")) << "inside a substorage";
    }
    // The scope above has released storage and folder by now, so the other readers see the
    // finished file with no exclusive open in the way.
    std::vector<std::string> names = GsfList(file_);
    std::sort(names.begin(), names.end());
    // Inner is missing here as well, while the emptied Folder stays listed.
    EXPECT_EQ(names, (std::vector<std::string>{"Folder", "IMG_2"}));
    const TestSupport::ToolResult cat = TestSupport::RunTool({"gsf", "cat", file_, "IMG_2"});
    EXPECT_EQ(cat.out, thumb2_);

    // A second reader that shares no code with ours agrees.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // Tries a fixed interpreter path first, then the one found by name. A run that does not
        // succeed, for example because olefile is not installed, is passed over, so this check is
        // an extra and not a requirement.
        const TestSupport::ToolResult ole = TestSupport::RunTool(
            {python, "-c",
             "import olefile, sys; f = olefile.OleFileIO(sys.argv[1]); "
             "print(sorted('/'.join(p) for p in f.listdir(streams=True, storages=True))); "
             "sys.stdout.write(f.openstream('IMG_2').read().decode())",
             file_});
        if (ole.Succeeded()) {
            // The script prints the sorted element list with a newline and then the stream's text,
            // so one comparison covers both the directory and the content.
            EXPECT_EQ(ole.out, "['Folder', 'IMG_2']\n" + thumb2_);
            break;
        }
    }
}

TEST_F(ComStorageTest, RefusesWhatTheModeOrTheNameDoesNotAllow)
{
    ComPtr<IStorage> reading = Open(STGM_READ | STGM_SHARE_DENY_WRITE);
    ASSERT_TRUE(reading);
    ComPtr<IStream> stream;
    struct Case
    {
        const char16_t* name;
        DWORD mode;
        HRESULT result;
    };
    // In row order: a stream inside a storage must be opened exclusively; it cannot get write
    // access that its storage lacks; an unknown name and a storage's name both count as no such
    // stream; an empty name and one with a slash are invalid, since the slash is no path separator
    // here; a null name is a pointer error.
    const Case cases[] = {
        {u"IMG_1", STGM_READ | STGM_SHARE_DENY_NONE, STG_E_INVALIDFLAG},
        {u"IMG_1", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STG_E_ACCESSDENIED},
        {u"IMG_9", STGM_READ | STGM_SHARE_EXCLUSIVE, STG_E_FILENOTFOUND},
        {u"Folder", STGM_READ | STGM_SHARE_EXCLUSIVE, STG_E_FILENOTFOUND},
        {u"", STGM_READ | STGM_SHARE_EXCLUSIVE, STG_E_INVALIDNAME},
        {u"Folder/Inner", STGM_READ | STGM_SHARE_EXCLUSIVE, STG_E_INVALIDNAME},
        {nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, STG_E_INVALIDPOINTER},
    };
    for (const Case& c : cases) {
        // The null row has no text to convert, so it needs its own label.
        SCOPED_TRACE(c.name ? Platform::Utf16ToUtf8(c.name) : "null");
        EXPECT_HRESULT(c.result, reading->OpenStream(c.name, nullptr, c.mode, 0, stream.Put()));
        EXPECT_FALSE(stream);
    }
    // A refused destroy must fail before it touches the file, hence the comparison around it.
    const std::string before = Slurp(file_);
    EXPECT_HRESULT(STG_E_ACCESSDENIED, reading->DestroyElement(u"IMG_1"));
    EXPECT_EQ(Slurp(file_), before);

    ComPtr<IStorage> none;
    EXPECT_HRESULT(STG_E_FILENOTFOUND, StgOpenStorage(Wide(scratch_.File("missing.ole")).c_str(), nullptr,
                                                      STGM_READ, nullptr, 0, none.Put()));
    // STGM_WRITE is 1 and STGM_READWRITE is 2; together they make 3, which is not an access mode.
    EXPECT_HRESULT(STG_E_INVALIDFLAG, StgOpenStorage(Wide(file_).c_str(), nullptr,
                                                     STGM_WRITE | STGM_READWRITE, nullptr, 0, none.Put()));
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    // The superuser is not bound by the permission bits, so the refusal can be expected only from
    // other users.
    if (::geteuid() != 0) {
        EXPECT_HRESULT(STG_E_ACCESSDENIED,
                       StgOpenStorage(Wide(file_).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                      nullptr, 0, none.Put()));
    }
    EXPECT_FALSE(none);
}

// Offset of the directory entry named `name` (its UTF-16 name starts the 128-byte entry).
size_t EntryOf(const std::string& file, const std::u16string& name)
{
    // Takes the name's bytes as they lie in memory, two for each character, so the match relies on
    // a little-endian machine like the file's own order. The first match counts; npos means the
    // name is absent, which the caller checks.
    const std::string raw(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    return file.find(raw);
}

void Put32(std::string& bytes, size_t at, uint32_t v)
{
    // The four bytes must lie inside the buffer; otherwise the assertion fails and the copy is
    // skipped.
    ASSERT_LE(at + 4, bytes.size());
    std::memcpy(bytes.data() + at, &v, 4);
}

TEST_F(ComStorageTest, DamagedFilesAndStreamsFailWithAResult)
{
    const std::string good = Slurp(file_);
    // Keeps the cuts at 8 and 512 bytes real cuts and the header offsets edited below inside the
    // file.
    ASSERT_GT(good.size(), 1536u);
    const size_t img1 = EntryOf(good, u"IMG_1");
    const size_t img2 = EntryOf(good, u"IMG_2");
    ASSERT_NE(img1, std::string::npos);
    ASSERT_NE(img2, std::string::npos);

    // Where a damage is found: opening the file, or opening (reading) the stream.
    enum class At
    {
        Open,
        Stream
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        At at;
        HRESULT result;
        const char16_t* stream = u"IMG_1"; // the stream read for At::Stream
        bool othersReadable = true;        // the other picture stream still reads
    };
    // Works on a fresh copy of the good file each time, so every case carries one damage only.
    auto edit = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // Content without the signature gives STG_E_FILEALREADYEXISTS; a file that has the signature
    // but is broken behind it gives STG_E_DOCFILECORRUPT. In a directory entry the edits hit the
    // start sector at +116 and the size at +120. Even with 512-byte sectors, sector 0x00FFFFF0
    // would begin about 8 GB into the file, far past its end.
    const std::vector<Case> cases = {
        {"empty file", "", At::Open, STG_E_FILEALREADYEXISTS},
        {"not a compound file", "just some text, long enough to be read as a header", At::Open,
         STG_E_FILEALREADYEXISTS},
        {"signature only", good.substr(0, 8), At::Open, STG_E_DOCFILECORRUPT},
        {"header only", good.substr(0, 512), At::Open, STG_E_DOCFILECORRUPT},
        {"sector size out of range", edit([](std::string& b) { b[0x1E] = 0x30; }), At::Open,
         STG_E_DOCFILECORRUPT},
        {"directory past the end", edit([](std::string& b) { Put32(b, 0x30, 0x00FFFFF0); }), At::Open,
         STG_E_DOCFILECORRUPT},
        {"allocation table past the end", edit([](std::string& b) { Put32(b, 0x4C, 0x00FFFFF0); }), At::Open,
         STG_E_DOCFILECORRUPT},
        {"big stream starts past the end", edit([&](std::string& b) { Put32(b, img1 + 116, 0x00FFFFF0); }),
         At::Stream, STG_E_DOCFILECORRUPT},
        // The reader leaves an entry out whose size cannot be right, and the entries below it in
        // the directory's tree with it.
        {"big stream longer than the file", edit([&](std::string& b) { Put32(b, img1 + 120, 0x7FFFFFF0); }),
         At::Stream, STG_E_FILENOTFOUND, u"IMG_1", false},
        {"mini stream starts past the end", edit([&](std::string& b) { Put32(b, img2 + 116, 0x00FFFFF0); }),
         At::Stream, STG_E_DOCFILECORRUPT, u"IMG_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch_.File("damaged.ole");
        Spit(path, c.bytes);
        // Declared inside the loop, so the last case's storage is released before its file is
        // overwritten.
        ComPtr<IStorage> storage;
        const HRESULT opened = StgOpenStorage(
            Wide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.Put());
        if (c.at == At::Open) {
            EXPECT_HRESULT(c.result, opened);
            EXPECT_FALSE(storage);
            continue;
        }
        // Damage confined to one stream must not keep the file from opening; it shows when that
        // stream is read.
        ASSERT_HRESULT(S_OK, opened);
        std::string bytes;
        EXPECT_HRESULT(c.result, ReadStream(storage.Get(), c.stream, bytes));
        // Compared as views, since comparing the pointers would compare addresses. For a case that
        // damages IMG_1 this picks IMG_2, and the other way round.
        const char16_t* other = std::u16string_view(c.stream) == u"IMG_1" ? u"IMG_2" : u"IMG_1";
        if (c.othersReadable) {
            EXPECT_HRESULT(S_OK, ReadStream(storage.Get(), other, bytes))
                << "one damaged stream spoils no other";
            // The damaged stream can be destroyed, which leaves a sound file.
            ASSERT_HRESULT(S_OK, storage->DestroyElement(c.stream));
            // Ends the exclusive open first, so the reopening below judges the file as it was left
            // on disk.
            storage = nullptr;
            ASSERT_HRESULT(S_OK,
                           StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                          nullptr, 0, storage.Put()));
            // Not found, where the same read gave a corruption error before: the entry itself is
            // gone.
            EXPECT_HRESULT(STG_E_FILENOTFOUND, ReadStream(storage.Get(), c.stream, bytes));
            EXPECT_HRESULT(S_OK, ReadStream(storage.Get(), other, bytes));
            EXPECT_EQ(bytes, std::u16string_view(other) == u"IMG_1" ? thumb1_ : thumb2_);
        }
    }

    // Bytes changed at random past the header: every result is a result, never a crash.
    std::mt19937 random(20261227);
    // The seed is fixed, so a failing round can be run again. Eight positions are drawn from the
    // whole file; a position may come up twice or receive the value it already had.
    for (int round = 0; round < 300; ++round) {
        std::string b = good;
        for (int n = 0; n < 8; ++n) {
            b[std::uniform_int_distribution<size_t>(0, b.size() - 1)(random)] = static_cast<char>(random());
        }
        const std::string path = scratch_.File("random.ole");
        Spit(path, b);
        ComPtr<IStorage> storage;
        // Refusing the file is a good outcome and ends the round. Once it opens, enumerating has
        // to work.
        if (FAILED(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                                  0, storage.Put()))) {
            continue;
        }
        ComPtr<IEnumSTATSTG> elements;
        ASSERT_HRESULT(S_OK, storage->EnumElements(0, nullptr, 0, elements.Put()));
        STATSTG item;
        while (elements->Next(1, &item, nullptr) == S_OK) {
            std::string bytes;
            if (item.type == STGTY_STREAM) {
                // The result is ignored on purpose: a damaged stream may read or fail, as long as
                // the call returns. Storages are not descended into.
                ReadStream(storage.Get(), item.pwcsName, bytes);
            }
            CoTaskMemFree(item.pwcsName);
        }
    }
}

} // namespace
