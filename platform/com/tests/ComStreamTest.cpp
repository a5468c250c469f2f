/*
 * Tests IStream objects that keep their data in a global memory block, both one the stream
 * allocates itself and one handed in by the caller. The tests write, seek, resize, clone and copy,
 * then check the content through ReadAll or by looking at the block directly. Much of it concerns
 * ownership: who frees the block, and when a fixed or locked block keeps the stream from growing.
 * ReadAll rewinds first and leaves the position at the end, so a test that needs another position
 * has to seek again.
 */
#include "platform/com/Com.h"
#include "platform/testing/HResultText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Com::ComPtr;

// Seek and SetSize take 64-bit unions, not plain integers; this helper and the next let the calls
// be written with numbers.
LARGE_INTEGER Offset(LONGLONG v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

ULARGE_INTEGER Size(ULONGLONG v)
{
    ULARGE_INTEGER u;
    u.QuadPart = v;
    return u;
}

std::string ReadAll(IStream* stream)
{
    EXPECT_HRESULT(S_OK, stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr));
    std::string out;
    // Small on purpose, so content is put together from many reads. 16 bytes arrive as 7, 7 and 2,
    // and the short read ends the loop; a length divisible by 7 takes one more read that gets 0
    // bytes.
    char buffer[7];
    ULONG got = 0;
    do {
        // A short read may report S_FALSE, which is a success too, so the exact code is not
        // compared.
        EXPECT_TRUE(SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)));
        out.append(buffer, got);
    } while (got == sizeof buffer);
    return out;
}

TEST(ComStreamTest, GrowsItsBlockAndReadsBackWhatWasWritten)
{
    ComPtr<IStream> stream;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    // Written in pieces of odd sizes, so the block grows many times.
    for (size_t at = 0; at < text.size(); at += 13) {
        // The text has 18890 bytes: 1453 full pieces of 13 and a last one of 1.
        const ULONG n = static_cast<ULONG>(std::min<size_t>(13, text.size() - at));
        ULONG written = 0;
        ASSERT_HRESULT(S_OK, stream->Write(text.data() + at, n, &written));
        ASSERT_EQ(written, n);
    }
    STATSTG stat;
    ASSERT_HRESULT(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, text.size());
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(ReadAll(stream.Get()), text);

    HGLOBAL block = nullptr;
    // The handle still belongs to the stream, which was created to free it on release, so the test
    // unlocks the block but does not free it.
    ASSERT_HRESULT(S_OK, GetHGlobalFromStream(stream.Get(), &block));
    EXPECT_GE(GlobalSize(block), text.size()) << "the block may be larger than the stream";
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, text.size()), text);
    GlobalUnlock(block);

    EXPECT_TRUE(stream.As<ISequentialStream>()) << "an IStream is an ISequentialStream";
}

TEST(ComStreamTest, ReadsAGivenBlockAndFreesItOnlyWhenAsked)
{
    for (BOOL deleteOnRelease : {FALSE, TRUE}) {
        SCOPED_TRACE(deleteOnRelease);
        // A moveable block's handle is not its address, so it has to be locked to be filled and
        // unlocked again afterwards.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
        std::memcpy(GlobalLock(block), "abcde", 5);
        GlobalUnlock(block);
        ComPtr<IStream> stream, clone;
        ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(block, deleteOnRelease, stream.Put()));
        char two[2];
        ULONG got = 0;
        ASSERT_HRESULT(S_OK, stream->Read(two, 2, &got));
        // Cloned at position 2, after "ab". The clone reads the remaining 3 of 8 requested bytes,
        // and the original, still at 2, reads "cd".
        ASSERT_HRESULT(S_OK, stream->Clone(clone.Put()));
        char rest[8];
        EXPECT_HRESULT(S_FALSE, clone->Read(rest, sizeof rest, &got)) << "fewer bytes were left";
        EXPECT_EQ(std::string(rest, got), "cde") << "a clone starts at its original's position";
        EXPECT_HRESULT(S_OK, stream->Read(two, 2, &got)) << "and moves on its own";
        EXPECT_EQ(std::string(two, 2), "cd");
        stream = nullptr;
        EXPECT_EQ(GlobalSize(block), 5u) << "the clone still holds the block";
        clone = nullptr;
        if (deleteOnRelease) {
            // GlobalSize gives 0 for a handle that is no longer valid, which is how the test sees
            // that the block was freed.
            EXPECT_EQ(GlobalSize(block), 0u) << "freed with the last stream";
        } else {
            EXPECT_EQ(GlobalSize(block), 5u);
            // GlobalFree returns null on success. The streams left the block alone, so the test
            // has to free it.
            EXPECT_EQ(GlobalFree(block), nullptr);
        }
    }
}

TEST(ComStreamTest, SeeksSizesAndCopies)
{
    ComPtr<IStream> stream;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ASSERT_HRESULT(S_OK, stream->Write("hello", 5, nullptr));

    struct SeekCase
    {
        LONGLONG move;
        DWORD origin;
        HRESULT result;
        ULONGLONG position;
    };
    // The rows build on each other, each starting where the last one ended. With 5 bytes in the
    // stream, -2 from the end is 3, one further is 4, and 10 past the end is 15. The two refused
    // seeks leave the position at 15.
    const SeekCase cases[] = {
        {0, STREAM_SEEK_SET, S_OK, 0},
        {-2, STREAM_SEEK_END, S_OK, 3},
        {1, STREAM_SEEK_CUR, S_OK, 4},
        {10, STREAM_SEEK_END, S_OK, 15},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 15},
        {0, 7, STG_E_INVALIDFUNCTION, 15},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.move);
        ULARGE_INTEGER at{};
        EXPECT_HRESULT(c.result, stream->Seek(Offset(c.move), c.origin, &at));
        ULARGE_INTEGER now{};
        // A move by 0 from the current position reads it back without changing it, which works
        // after a refused seek too.
        stream->Seek(Offset(0), STREAM_SEEK_CUR, &now);
        EXPECT_EQ(now.QuadPart, c.position);
    }
    // A write past the end fills the gap with zeros.
    ASSERT_HRESULT(S_OK, stream->Write("!", 1, nullptr));
    // The position was still 15, so the stream now has 5 + 10 + 1 = 16 bytes.
    EXPECT_EQ(ReadAll(stream.Get()), std::string("hello") + std::string(10, '\0') + "!");

    ASSERT_HRESULT(S_OK, stream->SetSize(Size(4)));
    EXPECT_EQ(ReadAll(stream.Get()), "hell");
    ASSERT_HRESULT(S_OK, stream->SetSize(Size(6)));
    // Growing again brings zeros, not the cut-off "o". The length is given because the text would
    // otherwise end at the first zero.
    EXPECT_EQ(ReadAll(stream.Get()), std::string("hell\0\0", 6));

    ComPtr<IStream> target;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, target.Put()));
    // CopyTo starts at the current position: from 1 in a 6-byte stream there are 5 bytes to copy,
    // though 100 are requested.
    stream->Seek(Offset(1), STREAM_SEEK_SET, nullptr);
    ULARGE_INTEGER read{}, written{};
    ASSERT_HRESULT(S_OK, stream->CopyTo(target.Get(), Size(100), &read, &written));
    EXPECT_EQ(read.QuadPart, 5u);
    EXPECT_EQ(written.QuadPart, 5u);
    EXPECT_EQ(ReadAll(target.Get()), std::string("ell\0\0", 5));
}

TEST(ComStreamTest, RefusesWhatItCannotDo)
{
    EXPECT_HRESULT(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
    // Starts as a non-null value, so the check below can tell that the failed call set it to null.
    IStream* stream = reinterpret_cast<IStream*>(1);
    int notABlock = 0;
    EXPECT_HRESULT(E_INVALIDARG, CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(&notABlock), TRUE, &stream));
    EXPECT_EQ(stream, nullptr);

    // A fixed block keeps its address, so the stream cannot grow past it.
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    ComPtr<IStream> onFixed;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(fixed, TRUE, onFixed.Put()));
    // Starts at 99 so that the 0 expected after the refused write must come from the call.
    ULONG written = 99;
    EXPECT_HRESULT(S_OK, onFixed->Write("abcd", 4, &written));
    EXPECT_HRESULT(STG_E_MEDIUMFULL, onFixed->Write("e", 1, &written));
    EXPECT_EQ(written, 0u);

    // A caller's lock keeps the block where it is, too.
    HGLOBAL locked = GlobalAlloc(GMEM_MOVEABLE, 2);
    void* address = GlobalLock(locked);
    ComPtr<IStream> onLocked;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(locked, FALSE, onLocked.Put()));
    EXPECT_HRESULT(STG_E_MEDIUMFULL, onLocked->SetSize(Size(64)));
    // This is a second lock, taken to compare the address, so two unlocks follow. Only when the
    // count is back at 0 can the block move and the same SetSize succeed.
    EXPECT_EQ(GlobalLock(locked), address);
    GlobalUnlock(locked);
    GlobalUnlock(locked);
    EXPECT_HRESULT(S_OK, onLocked->SetSize(Size(64)));
    onLocked = nullptr;
    // Created with FALSE, the stream leaves the block to the test, now at its grown size.
    EXPECT_EQ(GlobalSize(locked), 64u);
    GlobalFree(locked);

    HGLOBAL none = reinterpret_cast<HGLOBAL>(1);
    EXPECT_HRESULT(E_INVALIDARG, GetHGlobalFromStream(nullptr, &none));
    EXPECT_EQ(none, nullptr);
}

} // namespace
