// The streamed SWF file writer, created by class identifier and driven as an outside media
// component drives it: formats, options, CreateVideoFile, pictures and sound, CloseFile. The
// files are read back with the kit's tag reader and with ffprobe.

#include "components/swf/ReelmintInterfaces.h"
#include "components/swf/tests/SwfTestMedia.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchSink.h"
#include "platform/swf/FSTagReader.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using Com::ComPtr;
using transform::FSTagReader;

namespace {

std::vector<int> Types(const FSTagReader& reader)
{
    std::vector<int> types;
    for (const auto& tag : reader.tags) {
        types.push_back(tag.type);
    }
    return types;
}

int Word(const std::vector<uint8_t>& body, size_t at)
{
    return body[at] | (body[at + 1] << 8);
}

// The temporary files of a movie being written to `target`.
std::vector<std::filesystem::path> Scratch(const std::string& target)
{
    std::vector<std::filesystem::path> found;
    std::filesystem::path t(target);
    for (const auto& entry : std::filesystem::directory_iterator(t.parent_path())) {
        std::string name = entry.path().filename().string();
        if (name.size() > t.filename().string().size() + 1 && name.starts_with(t.filename().string() + ".")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string ReadAll(const std::string& file)
{
    std::string data;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        return data;
    }
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        data.push_back(static_cast<char>(c));
    }
    std::fclose(f);
    return data;
}

class FlashFileBuilderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CFlashFileBuilder, nullptr, CLSCTX_ALL, IID_IFlashFileBuilder,
                                   builder.PutVoid()),
                  S_OK);
        path = scratch.File(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                            ".swf");
    }

    void Create(const std::string& file)
    {
        EXPECT_EQ(builder->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(file)).Get()), S_OK);
    }

    void SetOption(const char16_t* name, bool on)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BOOL;
        value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        EXPECT_EQ(builder->SetAdditionalParam(Com::Bstr(name).Get(), value), S_OK);
    }

    // `frames` pictures and, when `rate` is not 0, a tone cut into one block per picture.
    void WriteMovie(int width, int height, double fps, int frames, int rate, int channels)
    {
        builder->put_videoFormat(SwfTestMedia::VideoFormat(width, height, fps, 300000).Get());
        if (rate) {
            builder->put_audioFormat(SwfTestMedia::AudioFormat(rate, channels, 128000).Get());
        }
        Create(path);
        int perFrame = rate ? static_cast<int>(rate / fps + 0.5) : 0;
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(builder->WriteVideo(SwfTestMedia::Picture(width, height, i).Get()), S_OK);
            if (rate) {
                EXPECT_EQ(
                    builder->WriteAudio(SwfTestMedia::Tone(rate, channels, perFrame, i * perFrame).Get()),
                    S_OK);
            }
        }
        EXPECT_EQ(builder->CloseFile(), S_OK);
    }

    ComPtr<IFlashFileBuilder> builder;
    TestSupport::ScratchFolder scratch{"flash-builder"};
    std::string path;
};

} // namespace

TEST_F(FlashFileBuilderTest, StreamedMovieFromPicturesAndToneIsFlv1AndMp3)
{
    WriteMovie(160, 120, 25.0, 50, 44100, 2);
    FSTagReader reader = FSTagReader::FromFile(path);
    EXPECT_EQ(reader.signature, "FWS");
    EXPECT_EQ(reader.version, 7);
    EXPECT_EQ(reader.frameCount, 50);
    EXPECT_EQ(reader.fileLength, std::filesystem::file_size(path));
    EXPECT_EQ(reader.frameRateFixed, 25 << 8);
    EXPECT_EQ(reader.frameSize.maxX, 3200);
    EXPECT_EQ(reader.frameSize.maxY, 2400);

    std::vector<int> expected = {9, 60, 26, 61, 45, 19};
    for (int k = 2; k <= 50; ++k) {
        expected.insert(expected.end(), {1, 26, 61, 19});
    }
    expected.insert(expected.end(), {12, 1, 0});
    EXPECT_EQ(Types(reader), expected);
    // DefineVideoStream: id 1, NumFrames 50, 160 x 120, codec 2.
    EXPECT_EQ(reader.tags[1].body, (std::vector<uint8_t>{1, 0, 50, 0, 160, 0, 120, 0, 0, 2}));
    // The video frames are numbered 0 to 49, the moves carry Ratio 1 to 49.
    EXPECT_EQ(Word(reader.tags[3].body, 2), 0);
    EXPECT_EQ(Word(reader.tags[8].body, 2), 1);
    EXPECT_EQ(Word(reader.tags[7].body, 15), 1); // after flags, depth, matrix and colour transform
    // SoundStreamHead2: 44100 Hz 16-bit stereo MP3, 1764 samples per frame; each block too.
    EXPECT_EQ(reader.tags[4].body, (std::vector<uint8_t>{0x0F, 0x2F, 0xE4, 0x06, 0, 0}));
    EXPECT_EQ(Word(reader.tags[5].body, 0), 1764);

    std::string probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                              "stream=codec_name,r_frame_rate,nb_read_frames,sample_rate,channels", "-of",
                              "csv=p=0", path})
            .out;
    EXPECT_NE(probe.find("flv1,25/1,50"), std::string::npos) << probe;
    EXPECT_NE(probe.find("mp3,44100,2"), std::string::npos) << probe;
}

TEST_F(FlashFileBuilderTest, HeaderIsRewrittenAtTheClose)
{
    builder->put_videoFormat(SwfTestMedia::VideoFormat(64, 48, 29.97, 200000).Get());
    Create(path);
    for (int i = 0; i < 5; ++i) {
        builder->WriteVideo(SwfTestMedia::Picture(64, 48, i).Get());
    }
    // While open the movie is written to a temporary file beside the target, which does not
    // exist yet: the header and the two definitions, frame count and length not yet known.
    EXPECT_FALSE(std::filesystem::exists(path));
    std::vector<std::filesystem::path> scratch = Scratch(path);
    ASSERT_EQ(scratch.size(), 1u);
    FSTagReader open = FSTagReader::FromData([&] {
        std::vector<uint8_t> data;
        FILE* f = std::fopen(scratch[0].c_str(), "rb");
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            data.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(f);
        return data;
    }());
    EXPECT_EQ(open.frameCount, 0);
    EXPECT_EQ(open.fileLength, 0u);
    EXPECT_EQ(Types(open), (std::vector<int>{9, 60}));
    EXPECT_EQ(Word(open.tags[1].body, 2), 0);
    EXPECT_EQ(builder->CloseFile(), S_OK);
    EXPECT_TRUE(Scratch(path).empty());

    FSTagReader closed = FSTagReader::FromFile(path);
    EXPECT_EQ(closed.frameCount, 5);
    EXPECT_EQ(closed.fileLength, std::filesystem::file_size(path));
    EXPECT_EQ(closed.frameRateFixed, 0x1DF8);
    EXPECT_EQ(Word(closed.tags[1].body, 2), 5);
    EXPECT_EQ(closed.tags.back().type, 0);
}

TEST_F(FlashFileBuilderTest, FileWithoutFramesAndTheOptions)
{
    struct Case
    {
        bool stopAtEnd;
        bool withSound;
        std::vector<int> types;
    };
    const Case cases[] = {
        {false, false, {9, 60, 12, 1, 0}},
        {true, false, {9, 60, 32, 34, 26, 12, 1, 0}},
        // An audio format and no sound: the queued frames are dropped at the close.
        {false, true, {9, 60, 12, 1, 0}},
    };
    for (const Case& c : cases) {
        SetOption(u"ActionStopAtTheEnd", c.stopAtEnd);
        builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 25.0, 100000).Get());
        builder->put_audioFormat(SwfTestMedia::AudioFormat(c.withSound ? 44100 : 0, 2, 128000).Get());
        Create(path);
        if (c.withSound) {
            for (int i = 0; i < 3; ++i) {
                builder->WriteVideo(SwfTestMedia::Picture(32, 32, i).Get());
            }
        }
        builder->CloseFile();
        FSTagReader reader = FSTagReader::FromFile(path);
        EXPECT_EQ(Types(reader), c.types) << c.stopAtEnd << c.withSound;
        EXPECT_EQ(reader.frameCount, 1);
        EXPECT_EQ(Word(reader.tags[1].body, 2), 1);
    }
}

TEST_F(FlashFileBuilderTest, StopAtTheBeginAddsTheButtonToTheFirstFrame)
{
    SetOption(u"actionstopatthebegin", true); // another case: ignored
    SetOption(u"ActionStopAtTheBegin", true);
    WriteMovie(48, 32, 10.0, 2, 0, 0);
    FSTagReader reader = FSTagReader::FromFile(path);
    EXPECT_EQ(Types(reader), (std::vector<int>{9, 60, 26, 61, 32, 34, 26, 12, 1, 26, 61, 12, 1, 0}));
    // The shape is 2, the button 3, placed at depth 5.
    EXPECT_EQ(Word(reader.tags[4].body, 0), 2);
    EXPECT_EQ(Word(reader.tags[5].body, 0), 3);
    EXPECT_EQ(reader.tags[6].body[0], 0x06);
    EXPECT_EQ(Word(reader.tags[6].body, 1), 5);
    EXPECT_EQ(Word(reader.tags[6].body, 3), 3);
    // The stop action: NextFrame, CallMethod, push "_root", push "pause", push true, CallFunction, Pop.
    const std::vector<uint8_t>& stop = reader.tags[7].body;
    EXPECT_EQ(stop.front(), 0x04);
    EXPECT_EQ(stop[1], 0x52);
    EXPECT_EQ(stop[stop.size() - 3], 0x3D);
    EXPECT_EQ(stop[stop.size() - 2], 0x17);
}

TEST_F(FlashFileBuilderTest, SoundAtNtscRateAndSoundShorterThanVideo)
{
    builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 29.97, 100000).Get());
    builder->put_audioFormat(SwfTestMedia::AudioFormat(44100, 1, 64000).Get());
    Create(path);
    for (int i = 0; i < 6; ++i) {
        builder->WriteVideo(SwfTestMedia::Picture(32, 32, i).Get());
        if (i < 4) {
            builder->WriteAudio(SwfTestMedia::Tone(44100, 1, 1471, i * 1471).Get());
        }
    }
    builder->CloseFile();
    FSTagReader reader = FSTagReader::FromFile(path);
    // Four sound blocks: the close drops the frames beyond them.
    EXPECT_EQ(reader.frameCount, 4);
    ASSERT_EQ(reader.tags[4].type, 45);
    EXPECT_EQ(reader.tags[4].body[1], 0x2E); // MP3, 44100 Hz, 16-bit, mono
    EXPECT_EQ(Word(reader.tags[4].body, 2), 1471);
    EXPECT_EQ(Word(reader.tags[5].body, 0), 1471);
}

TEST_F(FlashFileBuilderTest, UnwritableFileFailsAndMissingFormatsAreHarmless)
{
    std::vector<LONG> errors;
    auto sink =
        Com::DispatchSink::Create(DIID_IFlashFileBuilderEvents, [&](DISPID member, const DISPPARAMS& p) {
            if (member == DISPID_FFB_OnErrorEvent && p.cArgs == 1 && p.rgvarg[0].vt == VT_I4) {
                errors.push_back(p.rgvarg[0].lVal);
            }
            return S_OK;
        });
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(builder.Get(), DIID_IFlashFileBuilderEvents, sink.Get(), &cookie), S_OK);
    builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 25.0, 100000).Get());
    const std::filesystem::path notAFolder = std::filesystem::path(path).replace_extension(".file");
    std::FILE* f = std::fopen(notAFolder.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    for (const std::filesystem::path& target :
         {std::filesystem::path("/nonexistent/x.swf"), notAFolder / "x.swf"}) {
        errors.clear();
        EXPECT_EQ(builder->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(target.string())).Get()), E_FAIL)
            << target;
        EXPECT_EQ(errors, std::vector<LONG>{E_FAIL}) << target;
        // Nothing is open: the other calls do nothing.
        EXPECT_EQ(builder->WriteVideo(SwfTestMedia::Picture(32, 32, 0).Get()), S_OK);
        EXPECT_EQ(builder->WriteVideo(nullptr), S_OK);
        EXPECT_EQ(builder->WriteAudio(SwfTestMedia::Tone(44100, 2, 10, 0).Get()), S_OK);
        EXPECT_EQ(builder->CloseFile(), S_OK);
        EXPECT_EQ(errors.size(), 1u);
    }
    std::filesystem::remove(notAFolder);
    EXPECT_EQ(Com::Unadvise(builder.Get(), DIID_IFlashFileBuilderEvents, cookie), S_OK);
    // Objects that are no format change nothing; the getters always answer null.
    EXPECT_EQ(builder->put_videoFormat(SwfTestMedia::Tone(44100, 2, 10, 0).Get()), S_OK);
    IUnknown* format = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(builder->get_videoFormat(&format), S_OK);
    EXPECT_EQ(format, nullptr);
}

TEST_F(FlashFileBuilderTest, IdentityAndClassInfo)
{
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &IID_IFlashFileBuilder,
                           &IID_IConnectionPointContainer, &IID_IProvideClassInfo, &IID_IProvideClassInfo2}) {
        ComPtr<IUnknown> other;
        EXPECT_EQ(builder->QueryInterface(*iid, other.PutVoid()), S_OK);
    }
    ComPtr<IProvideClassInfo2> info = builder.As<IProvideClassInfo2>();
    GUID guid{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), S_OK);
    EXPECT_EQ(guid, DIID_IFlashFileBuilderEvents);
    EXPECT_EQ(info->GetGUID(2, &guid), E_FAIL);
    EXPECT_EQ(guid, GUID_NULL);

    ComPtr<IConnectionPointContainer> container = builder.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID_IFlashFileBuilderEvents, point.Put()), S_OK);
    // Property notifications under the identifier Automation clients ask for.
    EXPECT_EQ(container->FindConnectionPoint(Platform::GuidLiteral("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}"),
                                             point.Put()),
              S_OK);
}

TEST_F(FlashFileBuilderTest, DispatchNamesAndArgumentRules)
{
    ComPtr<IDispatch> dispatch = builder.As<IDispatch>();
    struct Name
    {
        const char16_t* name;
        DISPID id;
    };
    for (Name n : {Name{u"createvideofile", 300003}, Name{u"CloseFile", 300004},
                   Name{u"put_AudioFormat", 300024}, Name{u"ParamValue", 1}, Name{u"WRITEVIDEO", 300011}}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(n.name)};
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK)
            << Platform::Utf16ToUtf8(n.name);
        EXPECT_EQ(id, n.id);
    }
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Pause")};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);

    // The arguments borrow their texts from holders that outlive the calls.
    VARIANT args[3];
    for (VARIANT& v : args) {
        VariantInit(&v);
    }
    const Com::Bstr stopOption(u"ActionStopAtTheEnd");
    const Com::Bstr fileName(Platform::Utf8ToUtf16(path));
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    UINT argError = 99;
    EXPECT_EQ(dispatch->Invoke(300004, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_BADVARTYPE);
    EXPECT_EQ(dispatch->Invoke(123, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(300023, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(300003, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPPARAMS three{args, nullptr, 3, 0};
    EXPECT_EQ(dispatch->Invoke(300005, GUID_NULL, 0, DISPATCH_METHOD, &three, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // WriteVideo with a number: not an object.
    args[0].vt = VT_I4;
    args[0].lVal = 5;
    DISPPARAMS one{args, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(300011, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, &argError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
    // A named argument beyond the member's two positions.
    DISPID named[] = {2};
    args[0].vt = VT_BOOL;
    args[0].boolVal = VARIANT_TRUE;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = stopOption.Get();
    DISPPARAMS badNamed{args, named, 2, 1};
    EXPECT_EQ(dispatch->Invoke(300005, GUID_NULL, 0, DISPATCH_METHOD, &badNamed, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    // The same call with the value named by its position, the name given positionally.
    DISPID valueNamed[] = {1};
    DISPPARAMS goodNamed{args, valueNamed, 2, 1};
    EXPECT_EQ(dispatch->Invoke(300005, GUID_NULL, 0, DISPATCH_METHOD, &goodNamed, nullptr, nullptr, nullptr),
              S_OK);
    // A property get hands out its object (null) as VT_UNKNOWN.
    Com::Variant result;
    EXPECT_EQ(dispatch->Invoke(300024, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_UNKNOWN);
    EXPECT_EQ(result.punkVal, nullptr);

    // Through dispatch, a whole file: the stop option set above adds the button at the end.
    ComPtr<IUnknown> format = SwfTestMedia::VideoFormat(32, 32, 25.0, 100000);
    args[0].vt = VT_UNKNOWN;
    args[0].punkVal = format.Get();
    DISPID put[] = {DISPID_PROPERTYPUT};
    DISPPARAMS putArgs{args, put, 1, 1};
    EXPECT_EQ(
        dispatch->Invoke(300023, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &putArgs, nullptr, nullptr, nullptr),
        S_OK);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = fileName.Get();
    EXPECT_EQ(dispatch->Invoke(300003, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(dispatch->Invoke(300004, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(Types(FSTagReader::FromFile(path)), (std::vector<int>{9, 60, 32, 34, 26, 12, 1, 0}));
}

TEST_F(FlashFileBuilderTest, ErrorEventReachesEverySink)
{
    std::vector<std::pair<DISPID, LONG>> seen;
    auto sink =
        Com::DispatchSink::Create(DIID_IFlashFileBuilderEvents, [&](DISPID member, const DISPPARAMS& p) {
            seen.emplace_back(member, p.cArgs == 1 && p.rgvarg[0].vt == VT_I4 ? p.rgvarg[0].lVal : -1);
            return S_OK;
        });
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(builder.Get(), DIID_IFlashFileBuilderEvents, sink.Get(), &cookie), S_OK);
    // A whole file written without an error fires nothing.
    WriteMovie(32, 32, 25.0, 2, 0, 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Com::Unadvise(builder.Get(), DIID_IFlashFileBuilderEvents, cookie), S_OK);
}

TEST_F(FlashFileBuilderTest, CodedFramesAreWrittenInBatchesOf5000)
{
    builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 25.0, 100000).Get());
    Create(path);
    // Frames that are already coded pass unchanged.
    ComPtr<IQivCompressedVideoFrame> coded;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_ALL,
                               IID_IQivCompressedVideoFrame, coded.PutVoid()),
              S_OK);
    coded->AllocateBuffer(3);
    BYTE* buffer = nullptr;
    coded->get_Buffer(&buffer);
    buffer[0] = 0xAB;
    // While open the movie is in its temporary file beside the target.
    auto videoFrames = [&] {
        std::vector<std::filesystem::path> scratch = Scratch(path);
        size_t count = 0;
        for (const auto& tag : FSTagReader::FromFile(scratch.empty() ? path : scratch[0].string()).tags) {
            count += tag.type == 61 ? 1 : 0;
        }
        return count;
    };
    for (int i = 0; i < 5000; ++i) {
        builder->WriteVideo(coded.Get());
    }
    EXPECT_EQ(videoFrames(), 0u);
    builder->WriteVideo(coded.Get());
    EXPECT_EQ(videoFrames(), 5000u);
    EXPECT_EQ(builder->CloseFile(), S_OK);
    FSTagReader reader = FSTagReader::FromFile(path);
    EXPECT_EQ(reader.frameCount, 5001);
    EXPECT_EQ(videoFrames(), 5001u);
    EXPECT_EQ(reader.tags[3].body, (std::vector<uint8_t>{1, 0, 0, 0, 0xAB, 0, 0}));
}

// The target is only replaced by a complete movie: an existing file stays as it is while the new
// one is written and when the new one fails, and a failure at the close is answered and told.
TEST_F(FlashFileBuilderTest, ExistingFileIsReplacedOnlyByACompleteMovie)
{
    std::vector<LONG> errors;
    auto sink =
        Com::DispatchSink::Create(DIID_IFlashFileBuilderEvents, [&](DISPID member, const DISPPARAMS& p) {
            if (member == DISPID_FFB_OnErrorEvent && p.cArgs == 1 && p.rgvarg[0].vt == VT_I4) {
                errors.push_back(p.rgvarg[0].lVal);
            }
            return S_OK;
        });
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(builder.Get(), DIID_IFlashFileBuilderEvents, sink.Get(), &cookie), S_OK);
    const std::string old = "the previous movie";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(old.c_str(), f);
        std::fclose(f);
    }
    builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 25.0, 100000).Get());
    Create(path);
    EXPECT_EQ(builder->WriteVideo(SwfTestMedia::Picture(32, 32, 0).Get()), S_OK);
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(builder->CloseFile(), S_OK);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(FSTagReader::FromFile(path).frameCount, 1);
    EXPECT_TRUE(Scratch(path).empty());

    // A movie that fails when it is created leaves the previous one as it was.
    const std::string previous = ReadAll(path);
    builder->put_videoFormat(SwfTestMedia::VideoFormat(0, 0, 25.0, 100000).Get());
    EXPECT_EQ(builder->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()), E_FAIL);
    EXPECT_EQ(ReadAll(path), previous);
    EXPECT_TRUE(Scratch(path).empty());
    EXPECT_EQ(errors, std::vector<LONG>{E_FAIL});
    errors.clear();
    builder->put_videoFormat(SwfTestMedia::VideoFormat(32, 32, 25.0, 100000).Get());

    // The movie cannot take the target's place (a folder stands there now): CloseFile fails, the
    // error is told once and no temporary file is left.
    std::filesystem::remove(path);
    Create(path);
    EXPECT_EQ(builder->WriteVideo(SwfTestMedia::Picture(32, 32, 0).Get()), S_OK);
    std::filesystem::create_directories(std::filesystem::path(path) / "taken");
    EXPECT_EQ(builder->CloseFile(), E_FAIL);
    EXPECT_EQ(errors, std::vector<LONG>{E_FAIL});
    EXPECT_TRUE(Scratch(path).empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove_all(path);
    EXPECT_EQ(Com::Unadvise(builder.Get(), DIID_IFlashFileBuilderEvents, cookie), S_OK);
}
