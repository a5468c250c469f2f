// The object's interface: states and their errors, error objects, events, options, formats.

#include "components/imageseq/tests/TestMedia.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

using namespace TestMedia;

namespace {

// An event sink of _IImageVideoFile3Events that records the calls and may cancel.
class EventSink : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
public:
    bool cancel = false;
    std::vector<std::pair<LONG, LONG>> calls;
    std::vector<LONG> states;           // the object's state as the sink sees it, calling back in
    IImageVideoFile4* source = nullptr; // not counted

protected:
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT*) override
    {
        if (member != DISPID_ProcessVideoFile || params.cArgs != 3) {
            return DISP_E_MEMBERNOTFOUND;
        }
        calls.emplace_back(params.rgvarg[2].lVal, params.rgvarg[1].lVal);
        if (source) {
            LONG state = -1;
            source->get_Status(&state); // the object's lock is re-entrant for its thread
            states.push_back(state);
        }
        EXPECT_EQ(params.rgvarg[0].vt, VT_BYREF | VT_I2);
        if (cancel) {
            *params.rgvarg[0].piVal = VARIANT_TRUE;
        }
        return S_OK;
    }
};

class ImageVideoFile3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        folder_ = ScratchFolder();
        picture_ = folder_ + "/still.png";
        ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x32", "-frames:v",
                           "1", picture_}),
                  0);
    }
    void TearDown() override { CoUninitialize(); }
    std::string folder_;
    std::string picture_;
};

TEST_F(ImageVideoFile3Test, CallsOutOfStateAreRefusedOrIgnored)
{
    auto file = CreateObject();
    EXPECT_EQ(file->Seek(0), IVF_E_INVALID_OPERATION);
    EXPECT_EQ(LastErrorDescription(), u"Invalid operation.");
    auto frame = MakeFrame(4, 4, std::vector<uint8_t>(64, 0xFF), 40);
    EXPECT_EQ(file->WriteVideo(frame.Get()), S_OK);
    Com::ComPtr<IUnknown> read;
    EXPECT_EQ(file->ReadVideo(read.Put()), S_OK);
    EXPECT_EQ(read.Get(), nullptr);
    EXPECT_EQ(file->put_FileType(3), S_FALSE);
    LONG type = 0;
    file->get_FileType(&type);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(file->get_videoFormat(nullptr), IVF_E_INVALID_ARGUMENT);
    EXPECT_EQ(LastErrorDescription(), u"Invalid argument.");

    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(picture_)).Get()), S_OK);
    EXPECT_EQ(file->OpenFile(Com::Bstr(U16(picture_)).Get()), IVF_E_INVALID_OPERATION);
    EXPECT_EQ(file->CreateVideoFile(Com::Bstr(U16(folder_ + "/x.png")).Get()), IVF_E_INVALID_OPERATION);
    Com::ComPtr<IUnknown> format;
    ASSERT_EQ(file->get_videoFormat(format.Put()), S_OK);
    EXPECT_EQ(file->put_videoFormat(format.Get()), IVF_E_INVALID_OPERATION);
    // Seek to the end: no further frame.
    EXPECT_EQ(file->Seek(5000), S_OK);
    EXPECT_EQ(file->ReadVideo(read.Put()), S_OK);
    EXPECT_EQ(read.Get(), nullptr);
    EXPECT_EQ(file->CloseFile(), S_OK);
    LONG state = -1;
    file->get_Status(&state);
    EXPECT_EQ(state, 0);
}

TEST_F(ImageVideoFile3Test, ErrorsAreReportedThroughTheErrorObject)
{
    auto file = CreateObject();
    Com::ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(file->QueryInterface(IID_ISupportErrorInfo, support.PutVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IImageVideoFile3), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQivVideoFileTemplate), S_FALSE);
    EXPECT_EQ(file->Seek(0), IVF_E_INVALID_OPERATION);
    Com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, IID_IImageVideoFile3);
    Com::Bstr source;
    info->GetSource(source.Out());
    EXPECT_EQ(source.Str(), u"Stillreel3.ImageVideoFile3.1");
}

TEST_F(ImageVideoFile3Test, OpenFiresProgressAndACancelStopsIt)
{
    auto file = CreateObject();
    auto* sink = new EventSink();
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(file.Get(), DIID__IImageVideoFile3Events, static_cast<IDispatch*>(sink), &cookie),
              S_OK);
    sink->source = file.Get();
    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(picture_)).Get()), S_OK);
    EXPECT_EQ(sink->calls, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {0, 100}}));
    EXPECT_EQ(sink->states, (std::vector<LONG>{0, 1}));
    file->CloseFile();
    sink->cancel = true;
    sink->calls.clear();
    EXPECT_EQ(file->OpenFile(Com::Bstr(U16(picture_)).Get()), IVF_E_FILE_ACCESS);
    EXPECT_EQ(sink->calls.size(), 1u);
    LONG state = -1;
    file->get_Status(&state);
    EXPECT_EQ(state, 0);
    Com::Unadvise(file.Get(), DIID__IImageVideoFile3Events, cookie);
    sink->Release();
}

TEST_F(ImageVideoFile3Test, OptionsAndFormats)
{
    auto file = CreateObject();
    Com::Variant v;
    EXPECT_EQ(file->GetAdditionalParam(Com::Bstr(u"drawwithalpha").Get(), nullptr), S_FALSE);
    file->GetAdditionalParam(Com::Bstr(u"drawwithalpha").Get(), &v);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);
    v.vt = VT_I4; // wrong type: ignored
    v.lVal = -1;
    file->SetAdditionalParam(Com::Bstr(u"drawwithalpha").Get(), v);
    v.Clear();
    file->GetAdditionalParam(Com::Bstr(u"drawwithalpha").Get(), &v);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);
    v.Clear();
    file->GetAdditionalParam(Com::Bstr(u"LoopCount").Get(), &v); // names are case-sensitive
    EXPECT_EQ(v.vt, VT_EMPTY);

    LONG count = 0;
    file->get_availableVideoFormatsCount(&count);
    EXPECT_EQ(count, 1);
    Com::ComPtr<IUnknown> unknown;
    ASSERT_EQ(file->availableVideoFormat(0, unknown.Put()), S_OK);
    Com::ComPtr<IQivVideoFormat> format;
    unknown->QueryInterface(IID_IQivVideoFormat, format.PutVoid());
    LONG fcc = 0, space = 0;
    format->get_fccHandler(&fcc);
    format->get_ColorSpace(&space);
    EXPECT_EQ(fcc, 0x20424944);
    EXPECT_EQ(space, 64);
    VARIANT_BOOL seek = 0;
    file->get_SeekEnabled(&seek);
    EXPECT_EQ(seek, VARIANT_TRUE);

    // Dispatch reaches the same members by their DISPIDs.
    Com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(file->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
    DISPID id = 0;
    ASSERT_EQ(Com::GetDispatchId(dispatch.Get(), u"availableVideoFormatsCount", &id), S_OK);
    EXPECT_EQ(id, 0x49406);
    Com::Variant result;
    ASSERT_EQ(Com::InvokeMember(dispatch.Get(), DISPID_IVF_FileType, DISPATCH_PROPERTYPUT, nullptr, 2), S_OK);
    ASSERT_EQ(Com::InvokeMember(dispatch.Get(), DISPID_IVF_FileType, DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.lVal, 2);
}

TEST_F(ImageVideoFile3Test, CreatingWithoutAUsableFormatFails)
{
    auto file = CreateObject();
    Com::ComPtr<IQivVideoFormat> format;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_INPROC_SERVER, IID_IQivVideoFormat,
                               format.PutVoid()),
              S_OK);
    format->put_Width(0);
    ASSERT_EQ(file->put_videoFormat(format.Get()), S_OK);
    // A format without a size: the writer cannot open.
    EXPECT_EQ(file->CreateVideoFile(Com::Bstr(U16(folder_ + "/nosize.png")).Get()), IVF_E_FILE_ACCESS);
    EXPECT_EQ(LastErrorDescription(), u"File access error.");
    LONG state = -1;
    file->get_Status(&state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(file->put_videoFormat(nullptr), IVF_E_MEMORY);
}

// An object that only counts its releases: a VARIANT that names it and is cleared shows here.
struct ReleaseCounter : IUnknown
{
    ULONG releases = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return ++releases, 1; }
};

// Leaves VARIANTs that name `object` in the stack below the caller, where the frames of its next
// call lie, so that a VARIANT of that call cleared without having been initialised releases it.
// The words alternate, VT_UNKNOWN then the object, from the first word of every 16 bytes or from
// the second (`phase`): VARIANTs lie at either. One that starts at the other word reads the
// object's address as its type, which the object's placement makes no valid type.
[[gnu::noinline]] void LeaveVariantsOnTheStack(IUnknown* object, size_t phase)
{
    alignas(16) uint64_t words[4096];
    for (size_t i = 0; i < std::size(words); ++i) {
        words[i] = (i + phase) % 2 == 0 ? VT_UNKNOWN : reinterpret_cast<uintptr_t>(object);
    }
    asm volatile("" : : "r"(words) : "memory");
}

// A call by dispatch clears only the arguments it converted, never VARIANTs it did not fill.
TEST_F(ImageVideoFile3Test, DispatchClearsOnlyTheArgumentsItConverted)
{
    auto file = CreateObject();
    Com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(file->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
    // The counter where its address, read as a VARIANT type, is none (0x0FF0).
    std::unique_ptr<std::byte[], decltype(&std::free)> block(
        static_cast<std::byte*>(std::aligned_alloc(0x10000, 0x20000)), &std::free);
    ASSERT_TRUE(block);
    auto* stale = new (block.get() + 0x0FF0) ReleaseCounter;
    VARIANT probe{};
    probe.vt = static_cast<VARTYPE>(reinterpret_cast<uintptr_t>(stale));
    ASSERT_EQ(VariantClear(&probe), DISP_E_BADVARTYPE);
    for (DISPID member : {DISPID(DISPID_QVF_Status), DISPID(DISPID_IVF_FileType)}) {
        for (size_t phase : {0, 1}) {
            LeaveVariantsOnTheStack(stale, phase);
            DISPPARAMS none{};
            Com::Variant result;
            EXPECT_EQ(dispatch->Invoke(member, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                       nullptr),
                      S_OK);
        }
    }
    EXPECT_EQ(stale->releases, 0u);
    stale->~ReleaseCounter();
}

} // namespace
