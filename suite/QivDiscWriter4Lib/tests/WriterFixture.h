#pragma once

// The disc writer as its callers drive it, on an image drive in a scratch folder, and the
// folder trees the tests burn.

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace WriterTest {

inline std::u16string Wide(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// A BSTR for one call.
inline Com::Bstr Text(const std::string& s)
{
    return Com::Bstr(Wide(s));
}

// Writes `size` bytes whose values follow `seed`, so every file's content is its own.
inline void MakeFile(const std::filesystem::path& path, size_t size, unsigned seed)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::vector<char> bytes(size);
    unsigned state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    out.write(bytes.data(), bytes.size());
}

// A DVD-Video folder: <root>/VIDEO_TS with its files (name, size).
struct TreeFile
{
    std::string path;
    size_t size;
};
inline std::vector<TreeFile> DvdVideoFiles()
{
    return {{"VIDEO_TS/VIDEO_TS.IFO", 12288},
            {"VIDEO_TS/VIDEO_TS.BUP", 12288},
            {"VIDEO_TS/VTS_01_0.IFO", 20480},
            {"VIDEO_TS/VTS_01_0.BUP", 20480},
            {"VIDEO_TS/VTS_01_1.VOB", 3 * 1024 * 1024 + 777}};
}
inline void MakeTree(const std::filesystem::path& root, const std::vector<TreeFile>& files)
{
    unsigned seed = 1;
    for (const auto& f : files) {
        MakeFile(root / f.path, f.size, seed++);
    }
}

class WriterFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override { writer_ = NewWriter(); }

    static Com::ComPtr<IDataWriter4> NewWriter()
    {
        Com::ComPtr<IDataWriter4> writer;
        EXPECT_EQ(
            CoCreateInstance(CLSID_DataWriter4, nullptr, CLSCTX_ALL, IID_IDataWriter4, writer.PutVoid()),
            S_OK);
        return writer;
    }

    LONG Read(HRESULT (STDMETHODCALLTYPE IDataWriter4::*get)(LONG*))
    {
        LONG value = -1;
        EXPECT_EQ((writer_.Get()->*get)(&value), S_OK);
        return value;
    }
    std::string ReadText(HRESULT (STDMETHODCALLTYPE IDataWriter4::*get)(BSTR*))
    {
        Com::Bstr value;
        EXPECT_EQ((writer_.Get()->*get)(value.Out()), S_OK);
        return Platform::Utf16ToUtf8(value.View());
    }
    std::string LastErrorText()
    {
        Com::Variant value;
        writer_->GetAdditionalParam(Text("Last Error Text").Get(), &value);
        return value.vt == VT_BSTR ? Platform::Utf16ToUtf8(value.bstrVal) : "";
    }

    // Polls `operation` until it reads 0 (as the burner's wait does) and answers the error.
    LONG Wait(int seconds = 60)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Read(&IDataWriter4::get_operation) != 0) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the writer stayed busy";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Read(&IDataWriter4::get_operationLastError);
    }

    HRESULT SetParam(const std::string& name, VARIANT value)
    {
        return writer_->SetAdditionalParam(Text(name).Get(), value);
    }
    HRESULT SetText(const std::string& name, const std::string& text)
    {
        return SetParam(name, Com::Variant::FromText(Wide(text)));
    }
    HRESULT SetNumber(const std::string& name, VARTYPE vt, LONGLONG n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        if (vt == VT_I8) {
            v.llVal = n;
        } else if (vt == VT_BOOL) {
            v.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            v.lVal = static_cast<LONG>(n);
        }
        return SetParam(name, v);
    }

    // Adds the image drive, detects the drives and makes the image drive current.
    void UseImageDrive(const std::string& image)
    {
        ASSERT_EQ(SetText("Image File", image), S_OK);
        ASSERT_EQ(writer_->DetectDrives(), S_OK);
        Wait();
        SHORT count = 0;
        writer_->get_driveCount(&count);
        ASSERT_GE(count, 1);
        ASSERT_EQ(writer_->put_driveNum(static_cast<SHORT>(count - 1)), S_OK);
        ASSERT_EQ(writer_->Refresh(), S_OK);
        ASSERT_EQ(Wait(), 0);
    }

    // The scratch files a write left beside `image`.
    static std::vector<std::string> ScratchFilesBeside(const std::string& image)
    {
        std::vector<std::string> found;
        std::string prefix = std::filesystem::path(image).filename().string() + ".part-";
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(image).parent_path())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    TestSupport::ScratchFolder scratch_{"discwriter"};
    Com::ComPtr<IDataWriter4> writer_;
};

} // namespace WriterTest
