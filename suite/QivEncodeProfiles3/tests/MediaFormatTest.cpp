// The format objects and the serializer, created by class identifier through the registry as
// their callers create them.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

// Builds a one-dimensional byte array with lower bound 0. The caller owns it and destroys it after
// passing it on.
SAFEARRAY* ByteArray(const std::vector<uint8_t>& bytes)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    // The data pointer of an empty vector may be null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    // Every access needs its matching release: an array that is still locked cannot be destroyed.
    SafeArrayUnaccessData(a);
    return a;
}

// The bytes of an array handed out by a getter, which then destroys it.
std::vector<uint8_t> TakeBytes(SAFEARRAY* a)
{
    std::vector<uint8_t> bytes;
    // A getter with no bytes to give hands out a null array, so null reads as an empty vector and
    // needs no destroying.
    if (!a) {
        return bytes;
    }
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    // The element count equals the byte count because the arrays read here are one-dimensional and
    // hold single bytes.
    bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + a->rgsabound[0].cElements);
    // The bytes are copied out first, then the lock is released, and only then can the array be
    // destroyed.
    SafeArrayUnaccessData(a);
    SafeArrayDestroy(a);
    return bytes;
}

// Whether xmllint finds the text a well-formed document.
bool XmllintAccepts(const std::u16string& xml)
{
    const TestSupport::ScratchFolder scratch("format");
    const std::string path = scratch.File("format.xml");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // xmllint opens the file.
    std::ofstream(path, std::ios::binary) << Platform::Utf16ToUtf8(xml);
    // --noout keeps the parsed document from being printed, and --nonet stops the tool from
    // fetching anything over the network.
    return TestSupport::RunTool({"xmllint", "--noout", "--nonet", path}).Succeeded();
}

// Holds the COM setup and the helpers that create, save, load and read formats. Pointers local to
// a test body are released before TearDown uninitializes COM.
class MediaFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // Asks for the wanted interface directly at creation, so a class that lacks it is reported
    // here and the pointer comes back empty.
    template <class T> ComPtr<T> Create(REFCLSID clsid)
    {
        ComPtr<T> p;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<T>::value, p.PutVoid());
        EXPECT_EQ(hr, S_OK) << "class not registered or not created";
        return p;
    }

    // Each call uses a new serializer, so no state can pass from one save or load to the next. A
    // failed save is reported here.
    std::u16string Save(IUnknown* format, const std::u16string& name = u"VideoFormat")
    {
        auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
        Com::Bstr element(name);
        Com::Bstr xml;
        EXPECT_EQ(serializer->SaveToXML(format, element.Get(), xml.Out()), S_OK);
        return xml.Str();
    }

    // The result is returned unchecked, unlike in Save, because some tests expect the load to be
    // refused.
    HRESULT Load(const std::u16string& text, ComPtr<IUnknown>& format)
    {
        auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
        Com::Bstr xml(text);
        return serializer->LoadFromXML(xml.Get(), format.Put());
    }

    // A video format of the given class with every property away from its default.
    ComPtr<IQivVideoFormat> SampleVideo(REFCLSID clsid)
    {
        auto v = Create<IQivVideoFormat>(clsid);
        // The first letter is in the lowest byte: 0x48 'H', 0x32 '2', 0x36 '6', 0x34 '4'.
        EXPECT_EQ(v->put_fccHandler(0x34363248), S_OK); // "H264"
        EXPECT_EQ(v->put_Bitrate(4000000), S_OK);
        // This is 30000/1001, which has no exact binary form. The value must still compare equal
        // after the XML step, so the text has to carry enough digits.
        EXPECT_EQ(v->put_FrameRate(29.97002997002997), S_OK);
        EXPECT_EQ(v->put_Width(1280), S_OK);
        EXPECT_EQ(v->put_Height(720), S_OK);
        // The top bit is set, so as a LONG this is -2147483584. Negative values are refused for
        // width, height and bit rate, but must be accepted here.
        EXPECT_EQ(v->put_ColorSpace(static_cast<LONG>(0x80000040u)), S_OK);
        EXPECT_EQ(v->put_AspectRatioX(16), S_OK);
        EXPECT_EQ(v->put_AspectRatioY(9), S_OK);
        EXPECT_EQ(v->put_InternalCodecType(257), S_OK);
        return v;
    }

    // A snapshot of the shared video properties. The defaulted comparison covers every member and
    // compares the rate exactly, with no tolerance.
    struct VideoValues
    {
        LONG fcc, bitrate, width, height, colorSpace, ax, ay, codec;
        double rate;
        bool operator==(const VideoValues&) const = default;
    };
    static VideoValues Read(IQivVideoFormat* v)
    {
        // Starting from zeros gives a getter that writes nothing a fixed value, so comparisons
        // never depend on uninitialized memory.
        VideoValues r{};
        v->get_fccHandler(&r.fcc);
        v->get_Bitrate(&r.bitrate);
        v->get_Width(&r.width);
        v->get_Height(&r.height);
        v->get_ColorSpace(&r.colorSpace);
        v->get_AspectRatioX(&r.ax);
        v->get_AspectRatioY(&r.ay);
        v->get_InternalCodecType(&r.codec);
        v->get_FrameRate(&r.rate);
        return r;
    }
};

TEST_F(MediaFormatTest, NewFormatsCarryUsableDefaults)
{
    auto video = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
    VideoValues v = Read(video.Get());
    // Read from the lowest byte up, 0x44, 0x49, 0x42 and 0x20 are 'D', 'I', 'B' and a space. The
    // codec name checked below goes with this uncompressed default.
    EXPECT_EQ(v.fcc, 0x20424944); // "DIB "
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 240);
    EXPECT_EQ(v.colorSpace, 64);
    EXPECT_DOUBLE_EQ(v.rate, 25.0);
    Com::Bstr name;
    ASSERT_EQ(video->get_CodecName(name.Out()), S_OK);
    EXPECT_EQ(name.Str(), u"Uncompressed");

    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    LONG tag = 0, rate = 0, channels = 0, bits = 0, align = 0, bitrate = 0, compress = 0;
    audio->get_FormatTag(&tag);
    audio->get_SampleRate(&rate);
    audio->get_Channels(&channels);
    audio->get_SampleSize(&bits);
    audio->get_BlockAlign(&align);
    audio->get_Bitrate(&bitrate);
    audio->get_CompressRate(&compress);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    // The PCM defaults agree with each other: 2 channels of 16 bits make 4 bytes per block, and
    // 44100 blocks of 4 bytes at 8 bits each make 1411200 bits per second.
    EXPECT_EQ(align, 4);
    EXPECT_EQ(bitrate, 1411200);
    // For PCM the stored bit rate equals the uncompressed one, so the ratio is 1.
    EXPECT_EQ(compress, 1);

    // SetDefaultProperties undoes changes.
    video->put_Width(1920);
    ASSERT_EQ(video->SetDefaultProperties(), S_OK);
    // Only the width is read again, into the earlier snapshot, to show that the default has
    // replaced 1920.
    video->get_Width(&v.width);
    EXPECT_EQ(v.width, 320);

    LONG type = 0;
    // The audio object is asked for the general format interface, while the video interface offers
    // get_MediaType itself.
    ComPtr<IQivMediaFormat> media = audio.As<IQivMediaFormat>();
    ASSERT_TRUE(media);
    media->get_MediaType(&type);
    EXPECT_EQ(type, QivMediaFormatAudio);
    video->get_MediaType(&type);
    EXPECT_EQ(type, QivMediaFormatVideo);
}

TEST_F(MediaFormatTest, PcmFieldsFollowRateChannelsAndSampleSize)
{
    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    // Only the three source fields are set. Block alignment and bit rate are never written, so the
    // values checked below must have been derived.
    audio->put_SampleRate(48000);
    audio->put_Channels(6);
    audio->put_SampleSize(24);
    LONG align = 0, bitrate = 0;
    audio->get_BlockAlign(&align);
    audio->get_Bitrate(&bitrate);
    // Six channels of 24 bits are 6 * 3 = 18 bytes per block, which at 48000 blocks per second
    // gives 6912000 bits per second.
    EXPECT_EQ(align, 18);
    EXPECT_EQ(bitrate, 48000 * 18 * 8);

    // A coded format keeps the bit rate it is given.
    audio->put_FormatTag(0x55);
    audio->put_Bitrate(128000);
    audio->put_SampleRate(44100);
    audio->get_Bitrate(&bitrate);
    EXPECT_EQ(bitrate, 128000);
    LONG compress = 0;
    audio->get_CompressRate(&compress);
    // Channels and sample size are still 6 and 24 from above, so the uncompressed rate is 6350400.
    // Integer division by 128000 gives 49, and the added 1 matches a result rounded to nearest.
    EXPECT_EQ(compress, 44100 * 6 * 24 / 128000 + 1); // 49.6 rounds to 50
    Com::Bstr name;
    audio->get_CodecName(name.Out());
    EXPECT_EQ(name.Str(), u"MPEG Layer-3");
}

TEST_F(MediaFormatTest, FormatHeaderRoundTripsAndRefusesShortHeaders)
{
    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    // AAC, 2 channels, 48 kHz, 16000 bytes/s, align 1, 0 bits, 2 extra bytes.
    std::vector<uint8_t> header = {0xFF, 0x00, 0x02, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x80, 0x3E,
                                   0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x11, 0x90};
    // The numbers in the header are little-endian: 0x80 0xBB is 0xBB80, or 48000, and 0x80 0x3E is
    // 0x3E80, or 16000. The fixed part takes 18 bytes, and the extra bytes follow it.
    SAFEARRAY* in = ByteArray(header);
    ASSERT_EQ(audio->SetFormatHeader(in), S_OK);
    // The array is destroyed before anything is read back, so the format must have taken its own
    // copy of the bytes.
    SafeArrayDestroy(in);
    LONG tag = 0, rate = 0, bitrate = 0;
    audio->get_FormatTag(&tag);
    audio->get_SampleRate(&rate);
    audio->get_Bitrate(&bitrate);
    EXPECT_EQ(tag, 0xFF);
    EXPECT_EQ(rate, 48000);
    // The header counts bytes per second and the property counts bits: 16000 * 8 = 128000.
    EXPECT_EQ(bitrate, 128000);
    SAFEARRAY* extra = nullptr;
    ASSERT_EQ(audio->get_ExtraData(&extra), S_OK);
    EXPECT_EQ(TakeBytes(extra), (std::vector<uint8_t>{0x11, 0x90}));
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(audio->GetFormatHeader(&out), S_OK);
    // Comparing the whole header also covers the fields not read one by one above, such as the
    // alignment and the extra size.
    EXPECT_EQ(TakeBytes(out), header);

    // Too short, or an extra size beyond the bytes given: refused, nothing changed.
    for (std::vector<uint8_t> bad : {std::vector<uint8_t>(header.begin(), header.begin() + 17),
                                     std::vector<uint8_t>(header.begin(), header.begin() + 19)}) {
        // The first case has 17 bytes, one less than the fixed part. The second has 19, which
        // leaves one extra byte where the size field announces two.
        SAFEARRAY* a = ByteArray(bad);
        EXPECT_EQ(audio->SetFormatHeader(a), E_INVALIDARG);
        SafeArrayDestroy(a);
    }
    audio->get_FormatTag(&tag);
    EXPECT_EQ(tag, 0xFF);
}

TEST_F(MediaFormatTest, DuplicatesAreIndependentOfTheirOriginals)
{
    // Both classes run through the same steps, as the copy has to keep the class as well as the
    // values.
    for (const CLSID* clsid : {&CLSID_CQivVideoFormat, &CLSID_CQivMPEGsVideoFormat}) {
        auto original = SampleVideo(*clsid);
        // The C of "Contents" in this literal is the Cyrillic letter, not the Latin one. Typed
        // with a Latin C it would name a different parameter, and the lookup below would no longer
        // match.
        Com::Bstr name(u"GenerateXMLСontents");
        VARIANT flag;
        VariantInit(&flag);
        flag.vt = VT_BOOL;
        flag.boolVal = VARIANT_TRUE;
        ASSERT_EQ(original->SetAdditionalParam(name.Get(), flag), S_OK);

        ComPtr<IUnknown> unknown;
        ASSERT_EQ(original->CreateDuplicate(unknown.Put()), S_OK);
        auto copy = unknown.As<IQivVideoFormat>();
        ASSERT_TRUE(copy);
        // Taken before the original is changed, so the copy can be compared with it both now and
        // afterwards.
        VideoValues before = Read(original.Get());
        EXPECT_EQ(Read(copy.Get()), before);
        // Same class: an MPEG original gives an MPEG copy.
        EXPECT_EQ(static_cast<bool>(unknown.As<IQivMPEGsVideoFormat>()),
                  *clsid == CLSID_CQivMPEGsVideoFormat);

        original->put_Width(640);
        original->put_FrameRate(50);
        VARIANT off;
        VariantInit(&off);
        off.vt = VT_BOOL;
        off.boolVal = VARIANT_FALSE;
        // Additional parameters are kept apart from the ordinary properties, so their independence
        // is tested separately: the copy must still answer VARIANT_TRUE.
        original->SetAdditionalParam(name.Get(), off);
        EXPECT_EQ(Read(copy.Get()), before);
        Com::Variant kept;
        ASSERT_EQ(copy->GetAdditionalParam(name.Get(), &kept), S_OK);
        EXPECT_EQ(kept.vt, VT_BOOL);
        EXPECT_EQ(kept.boolVal, VARIANT_TRUE);

        // The opposite direction: a change to the copy must leave the original at its height of
        // 720.
        copy->put_Height(100);
        LONG h = 0;
        original->get_Height(&h);
        EXPECT_EQ(h, 720);
    }

    // The MPEG format's configuration bytes: the copy has its own, and arrays handed in and out
    // are copies too.
    auto mpeg = Create<IQivMPEGsVideoFormat>(CLSID_CQivMPEGsVideoFormat);
    SAFEARRAY* config = ByteArray({1, 0x64, 0, 0x1F, 0xFF});
    ASSERT_EQ(mpeg->put_ExtraData(config), S_OK);
    // Writes into the caller's array after handing it over. If the format had kept the array and
    // not its bytes, the copy checked below would start with 9 and not 1.
    static_cast<uint8_t*>(config->pvData)[0] = 9;
    SafeArrayDestroy(config);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(mpeg->CreateDuplicate(unknown.Put()), S_OK);
    auto copy = unknown.As<IQivMPEGsVideoFormat>();
    // Replaces the original's bytes after duplication, so a copy that shared them would return the
    // single 7.
    SAFEARRAY* replacement = ByteArray({7});
    mpeg->put_ExtraData(replacement);
    SafeArrayDestroy(replacement);
    SAFEARRAY* got = nullptr;
    ASSERT_EQ(copy->get_ExtraData(&got), S_OK);
    EXPECT_EQ(TakeBytes(got), (std::vector<uint8_t>{1, 0x64, 0, 0x1F, 0xFF}));

    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    audio->put_SampleRate(22050);
    // The duplicate is taken while the rate is 22050 and the channels are still at their default
    // of 2; both change in the original afterwards.
    ASSERT_EQ(audio->CreateDuplicate(unknown.Put()), S_OK);
    auto audioCopy = unknown.As<IQivAudioFormat>();
    audio->put_SampleRate(8000);
    audio->put_Channels(1);
    LONG rate = 0, channels = 0;
    audioCopy->get_SampleRate(&rate);
    audioCopy->get_Channels(&channels);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 2);
}

TEST_F(MediaFormatTest, SetPropertiesByFormatTakesOverSameMediaTypeOnly)
{
    auto source = SampleVideo(CLSID_CQivVideoFormat);
    auto mpeg = Create<IQivMPEGsVideoFormat>(CLSID_CQivMPEGsVideoFormat);
    SAFEARRAY* config = ByteArray({1, 2, 3});
    mpeg->put_ExtraData(config);
    SafeArrayDestroy(config);
    // The source is a plain video format and the target an MPEG one. Differing classes are
    // accepted, because the media type is what has to match.
    ASSERT_EQ(mpeg->SetPropertiesByFormat(source.Get()), S_OK);
    EXPECT_EQ(Read(mpeg.Get()), Read(source.Get()));
    SAFEARRAY* got = nullptr;
    mpeg->get_ExtraData(&got);
    EXPECT_EQ(TakeBytes(got), (std::vector<uint8_t>{1, 2, 3})) << "a property the source lacks stays";

    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    // Taken just before the two refused calls, so the last comparison shows that neither changed
    // any of the shared video values.
    VideoValues before = Read(mpeg.Get());
    EXPECT_EQ(mpeg->SetPropertiesByFormat(audio.Get()), E_INVALIDARG);
    // A null source has its own error code, distinct from the one for a format of the wrong media
    // type.
    EXPECT_EQ(mpeg->SetPropertiesByFormat(nullptr), E_POINTER);
    EXPECT_EQ(Read(mpeg.Get()), before);
}

TEST_F(MediaFormatTest, SerializeThenLoadGivesAnEqualFormat)
{
    auto mpeg = SampleVideo(CLSID_CQivMPEGsVideoFormat).As<IQivMPEGsVideoFormat>();
    // The bytes include zeros, also at the end, so the stored form must keep the exact length and
    // not stop at a zero.
    SAFEARRAY* config = ByteArray({0x01, 0x64, 0x00, 0x28, 0xFF, 0xE1, 0x00, 0x00});
    mpeg->put_ExtraData(config);
    SafeArrayDestroy(config);
    mpeg->put_ThreadCount(4);
    Com::Variant v;
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    mpeg->SetAdditionalParam(Com::Bstr(u"GenerateXMLСontents").Get(), v);
    // The same variant can be retagged in place because a BOOL, an I4 and an R8 own no memory. The
    // string, which does, is assigned last.
    v.vt = VT_I4;
    v.lVal = -17;
    mpeg->SetAdditionalParam(Com::Bstr(u"Level").Get(), v);
    v.vt = VT_R8;
    // Like the frame rate, 0.1 has no exact binary form. The text written for it must come out the
    // same when the loaded format is saved again.
    v.dblVal = 0.1;
    mpeg->SetAdditionalParam(Com::Bstr(u"Quality").Get(), v);
    // Markup characters, quotes and a line break all have to come back unchanged, so the writer
    // must escape what XML would otherwise read as markup.
    v = Com::Variant::FromText(u"a <b> & \"c\"\nd");
    mpeg->SetAdditionalParam(Com::Bstr(u"Note").Get(), v);

    std::u16string xml = Save(mpeg.Get(), u"format");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix without scanning the text.
    EXPECT_EQ(xml.rfind(u"<format ", 0), 0u) << "the root carries the caller's name";
    EXPECT_TRUE(XmllintAccepts(xml));

    ComPtr<IUnknown> loaded;
    ASSERT_EQ(Load(xml, loaded), S_OK);
    auto copy = loaded.As<IQivMPEGsVideoFormat>();
    ASSERT_TRUE(copy) << "the class is kept";
    EXPECT_EQ(Read(copy.Get()), Read(mpeg.Get()));
    LONG threads = 0;
    copy->get_ThreadCount(&threads);
    EXPECT_EQ(threads, 4);
    SAFEARRAY* got = nullptr;
    copy->get_ExtraData(&got);
    EXPECT_EQ(TakeBytes(got), (std::vector<uint8_t>{0x01, 0x64, 0x00, 0x28, 0xFF, 0xE1, 0x00, 0x00}));
    Com::Variant note;
    ASSERT_EQ(copy->GetAdditionalParam(Com::Bstr(u"Note").Get(), &note), S_OK);
    ASSERT_EQ(note.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(note.bstrVal), u"a <b> & \"c\"\nd");
    Com::Variant flag;
    ASSERT_EQ(copy->GetAdditionalParam(Com::Bstr(u"GenerateXMLСontents").Get(), &flag), S_OK);
    EXPECT_EQ(flag.vt, VT_BOOL);
    // Written again, the loaded format gives the same text.
    EXPECT_EQ(Save(copy.Get(), u"format"), xml);

    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    // The tag is set first, so that the following values apply to a coded format and not to PCM,
    // whose alignment and bit rate are derived.
    audio->put_FormatTag(0xFF);
    audio->put_SampleRate(48000);
    audio->put_Channels(6);
    // 0x3F has six bits set, one for each of the 6 channels.
    audio->put_ChannelsMask(0x3F);
    SAFEARRAY* extra = ByteArray({0x11, 0x90});
    audio->put_ExtraData(extra);
    SafeArrayDestroy(extra);
    std::u16string audioXml = Save(audio.Get(), u"AudioFormat");
    ASSERT_EQ(Load(audioXml, loaded), S_OK);
    ASSERT_TRUE(loaded.As<IQivAudioFormat>());
    // Comparing the two texts covers every audio property that is written, without reading each
    // one back.
    EXPECT_EQ(Save(loaded.Get(), u"AudioFormat"), audioXml);
}

TEST_F(MediaFormatTest, LoadFromXmlRefusesDamagedElements)
{
    auto sample = SampleVideo(CLSID_CQivVideoFormat);
    // The undamaged text is loaded first, which shows that the refusals below come from the damage
    // and not from the serializer's setup.
    std::u16string good = Save(sample.Get());
    ComPtr<IUnknown> format;
    ASSERT_EQ(Load(good, format), S_OK);
    ASSERT_EQ(Load(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + good, format), S_OK)
        << "a declaration naming another encoding is passed over";

    // The cases run from text that is not XML, through a missing or unknown class and bad values,
    // to document type declarations. 99999999999 does not fit a 32-bit LONG, and "0G" is not a
    // pair of hex digits. The entity case would expand to only 100 characters, ten references of
    // ten, and is still to be refused.
    const std::u16string cases[] = {
        u"",
        u"not xml",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\"",
        u"<VideoFormat Width=\"320\"/>",
        u"<VideoFormat FormatClass=\"CQivNoSuchFormat\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"-5\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" Height=\"12x\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"99999999999\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" FrameRate=\"nan\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" fccHandler=\"TOOLONG\"/>",
        u"<VideoFormat FormatClass=\"CQivMPEGsVideoFormat\" ExtraData=\"0G\"/>",
        u"<VideoFormat FormatClass=\"CQivVideoFormat\"><AdditionalParam Name=\"x\" "
        u"Type=\"I4\">one</AdditionalParam>"
        u"</VideoFormat>",
        u"<!DOCTYPE v [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        u"<VideoFormat FormatClass=\"CQivVideoFormat\" CodecNote=\"&b;\"/>",
        u"<!DOCTYPE v SYSTEM \"http://127.0.0.1:9/none.dtd\"><VideoFormat FormatClass=\"CQivVideoFormat\"/>",
    };
    for (const std::u16string& text : cases) {
        // The pointer still holds the format loaded above when the loop starts, so a refused load
        // must also clear what the caller had.
        HRESULT hr = Load(text, format);
        // Narrowing character by character is enough for the message because the case texts are
        // plain ASCII.
        EXPECT_TRUE(FAILED(hr)) << std::string(text.begin(), text.end());
        EXPECT_FALSE(format);
    }

    // Attributes and children it does not know are passed over.
    ASSERT_EQ(
        Load(u"<VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"64\" Future=\"1\"><Other/></VideoFormat>",
             format),
        S_OK);
    LONG width = 0, height = 0;
    format.As<IQivVideoFormat>()->get_Width(&width);
    // The height was not in the text, so it shows what a loaded format starts from.
    format.As<IQivVideoFormat>()->get_Height(&height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 240) << "a property not written keeps its default";
}

TEST_F(MediaFormatTest, BadArgumentsFailWithoutChangingTheFormat)
{
    auto video = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
    // Each refused value is negative, and the snapshot below reads width and height again to show
    // that the defaults are still in place.
    EXPECT_EQ(video->put_Width(-1), E_INVALIDARG);
    EXPECT_EQ(video->put_Height(-480), E_INVALIDARG);
    EXPECT_EQ(video->put_AspectRatioX(-4), E_INVALIDARG);
    EXPECT_EQ(video->put_Bitrate(-1), E_INVALIDARG);
    EXPECT_EQ(video->put_FrameRate(-25.0), E_INVALIDARG);
    EXPECT_EQ(video->get_Width(nullptr), E_POINTER);
    EXPECT_EQ(video->get_CodecName(nullptr), E_POINTER);
    EXPECT_EQ(video->CreateDuplicate(nullptr), E_POINTER);
    VideoValues v = Read(video.Get());
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 240);

    auto mpeg = Create<IQivMPEGsVideoFormat>(CLSID_CQivMPEGsVideoFormat);
    // Two dimensions of two elements each, with lower bound 0. The element type is right, so only
    // the number of dimensions can be the reason for the refusal.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    SAFEARRAY* square = SafeArrayCreate(VT_UI1, 2, bounds);
    EXPECT_EQ(mpeg->put_ExtraData(square), E_INVALIDARG);
    SafeArrayDestroy(square);
    // A non-null marker that is never dereferenced. Finding null afterwards proves that the getter
    // wrote the pointer itself.
    SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
    ASSERT_EQ(mpeg->get_ExtraData(&none), S_OK);
    EXPECT_EQ(none, nullptr) << "no configuration bytes: no array";

    auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
    Com::Bstr xml;
    // None of these can be an XML element name: one is empty, one starts with a digit, one
    // contains a space and one a markup character.
    for (const char16_t* name : {u"", u"1st", u"two words", u"a<b"}) {
        EXPECT_EQ(serializer->SaveToXML(video.Get(), Com::Bstr(name).Get(), xml.Out()), E_INVALIDARG);
        // A refused save must leave the output string null, so callers have nothing to free or
        // misread.
        EXPECT_EQ(xml.Get(), nullptr);
    }
    EXPECT_EQ(serializer->SaveToXML(nullptr, Com::Bstr(u"VideoFormat").Get(), xml.Out()), E_POINTER);
    // The serializer itself serves as a valid COM object that is not a format, so this tests the
    // check of the object's kind and not the null check above.
    EXPECT_TRUE(FAILED(serializer->SaveToXML(serializer.Get(), Com::Bstr(u"VideoFormat").Get(), xml.Out())))
        << "an object that is no format";
    // The text has no format class and would be refused as well, but the missing output pointer is
    // what must be reported.
    EXPECT_EQ(serializer->LoadFromXML(Com::Bstr(u"<x/>").Get(), nullptr), E_POINTER);
}

} // namespace
