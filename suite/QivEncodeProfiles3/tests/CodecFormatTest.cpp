// The codec format classes: created by class identifier, their codec settings from the
// property lists, and their XML form through the serializer.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>

using Com::ComPtr;

namespace {

// Gives each test its own COM initialization. Objects held by local pointers in a test body are
// released when the body ends, which is before TearDown uninitializes COM.
class CodecFormatTest : public ::testing::Test
{
protected:
    // SUCCEEDED rather than S_OK, because CoInitialize answers S_FALSE when the thread is already
    // initialized.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // A failed creation is recorded but does not stop the test, and the pointer comes back empty.
    // Tests that want to stop cleanly assert on the result.
    template <class I> ComPtr<I> Create(const CLSID& clsid)
    {
        ComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<I>::value, object.PutVoid()),
                  S_OK);
        return object;
    }

    // The format read back from its own XML form.
    ComPtr<IUnknown> RoundTrip(IUnknown* format)
    {
        // Saving and loading go through the public serializer, so the helper checks the same path
        // that callers use. The root name "format" is an arbitrary choice of the test.
        auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
        Com::Bstr xml;
        EXPECT_EQ(serializer->SaveToXML(format, Com::Bstr(u"format").Get(), xml.Out()), S_OK);
        ComPtr<IUnknown> loaded;
        // A refused load is reported here without ending the test, so callers assert on the
        // converted pointer before they use it.
        EXPECT_EQ(serializer->LoadFromXML(xml.Get(), loaded.Put()), S_OK);
        return loaded;
    }
};

} // namespace

TEST_F(CodecFormatTest, ClassesAnswerTheirInterfacesAndCodecTypes)
{
    struct Case
    {
        const CLSID* clsid;
        const IID* codecInterface;
        LONG mediaType;
        // The expected InternalCodecType of a new object, or -1 where the test does not check it.
        LONG codecType;
    };
    const Case cases[] = {
        {&CLSID_CQivH264VideoFormat, &IID_IQivH264VideoFormat, 101, 8},
        {&CLSID_CQivH263VideoFormat, &IID_IQivH263VideoFormat, 101, 270},
        {&CLSID_CQivMPEG4VideoFormat, &IID_IQivMPEG4VideoFormat, 101, 1},
        {&CLSID_CQivVPXVideoFormat, &IID_IQivVPXVideoFormat, 101, 25},
        {&CLSID_CQivWMVVideoFormat, &IID_IQivWMVVideoFormat, 101, -1},
        {&CLSID_CQivRMVideoFormat, &IID_IQivRMVideoFormat, 101, -1},
        {&CLSID_CQivWMAAudioFormat, &IID_IQivWMAAudioFormat, 103, -1},
        {&CLSID_CQivRMAudioFormat, &IID_IQivRMAudioFormat, 103, -1},
    };
    for (const Case& c : cases) {
        auto media = Create<IQivMediaFormat>(*c.clsid);
        ASSERT_TRUE(media);
        LONG type = 0;
        media->get_MediaType(&type);
        EXPECT_EQ(type, c.mediaType);
        ComPtr<IUnknown> codec;
        EXPECT_EQ(media->QueryInterface(*c.codecInterface, codec.PutVoid()), S_OK);
        // The negative half of the check: MPEG-2 belongs to none of the classes in the table, so a
        // class that answered every interface would fail here.
        ComPtr<IUnknown> other;
        EXPECT_EQ(media->QueryInterface(IID_IQivMPEG2VideoFormat, other.PutVoid()), E_NOINTERFACE);
        // The guard also keeps the audio rows away from the video interface, which the next lines
        // call without a check.
        if (c.codecType >= 0) {
            // Starts at a value that no checked row expects, so a getter that writes nothing
            // cannot pass.
            LONG codecType = -1;
            media.As<IQivVideoFormat>()->get_InternalCodecType(&codecType);
            EXPECT_EQ(codecType, c.codecType);
        }
    }
}

TEST_F(CodecFormatTest, CodecSettingsSurviveDuplicateAndXml)
{
    auto h264 = Create<IQivH264VideoFormat>(CLSID_CQivH264VideoFormat);
    LONG quant = 0;
    VARIANT_BOOL cabac = VARIANT_FALSE;
    Com::Bstr file;
    h264->get_DesiredQuant(&quant);
    h264->get_Cabac(&cabac);
    h264->get_StatFileName(file.Out());
    // These are the defaults of a new H.264 format. The values set below differ from all three, so
    // a copy or a load that fell back to defaults would be noticed.
    EXPECT_EQ(quant, 26);
    EXPECT_EQ(cabac, VARIANT_TRUE);
    EXPECT_EQ(file.Str(), u"c:/h264.pass");

    h264->put_DesiredQuant(31);
    h264->put_Cabac(VARIANT_FALSE);
    // The name holds an ampersand and angle brackets, which have to be escaped in the XML and
    // restored on loading.
    h264->put_StatFileName(Com::Bstr(u"/tmp/pass & <1>").Get());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(h264->CreateDuplicate(copy.Put()), S_OK);
    // Changes the original after the copy was taken. The value expected at the end is 31, so a
    // copy sharing its properties with the original would show 1 instead.
    h264->put_DesiredQuant(1);
    // The XML is made from the duplicate, so one set of checks covers both steps: a setting lost
    // in either of them fails below.
    auto loaded = RoundTrip(copy.Get()).As<IQivH264VideoFormat>();
    ASSERT_TRUE(loaded);
    loaded->get_DesiredQuant(&quant);
    loaded->get_Cabac(&cabac);
    loaded->get_StatFileName(file.Out());
    EXPECT_EQ(quant, 31);
    EXPECT_EQ(cabac, VARIANT_FALSE);
    EXPECT_EQ(file.Str(), u"/tmp/pass & <1>");

    // The audio side needs only the XML step. It pairs a setting of the WMA interface, the profile
    // number, with the sample rate that plain audio formats have too.
    auto wma = Create<IQivWMAAudioFormat>(CLSID_CQivWMAAudioFormat);
    wma->put_ProfileNum(9);
    wma->put_SampleRate(32000);
    auto wmaLoaded = RoundTrip(wma.Get()).As<IQivWMAAudioFormat>();
    ASSERT_TRUE(wmaLoaded);
    LONG profile = 0, rate = 0;
    wmaLoaded->get_ProfileNum(&profile);
    wmaLoaded->get_SampleRate(&rate);
    EXPECT_EQ(profile, 9);
    EXPECT_EQ(rate, 32000);
}

// The H.263 format as the SWF writer sets it up: its defaults are the Sorenson codec's, and
// neither a copy nor the XML form turns it into a plain video format.
TEST_F(CodecFormatTest, H263FormatKeepsItsClassAndSorensonDefaults)
{
    auto h263 = Create<IQivH263VideoFormat>(CLSID_CQivH263VideoFormat);
    ASSERT_TRUE(h263);
    struct Values
    {
        LONG fcc, codecType, width, height, bitrate;
        DOUBLE frameRate;
        std::u16string codecName;
    };
    // Reads all the compared properties into one value, so that the same checks can run on the new
    // object, on the copy and on the loaded format.
    auto read = [](IQivH263VideoFormat* f) {
        Values v{};
        EXPECT_EQ(f->get_fccHandler(&v.fcc), S_OK);
        f->get_InternalCodecType(&v.codecType);
        f->get_Width(&v.width);
        f->get_Height(&v.height);
        f->get_Bitrate(&v.bitrate);
        f->get_FrameRate(&v.frameRate);
        Com::Bstr name;
        EXPECT_EQ(f->get_CodecName(name.Out()), S_OK);
        v.codecName = name.Str();
        return v;
    };
    // The first character sits in the lowest byte: 'S' 0x53, '2' 0x32, '6' 0x36 and '3' 0x33 give
    // 0x33363253. The shifts bind tighter than the ors, so no parentheses are needed.
    const LONG s263 = 'S' | '2' << 8 | '6' << 16 | '3' << 24;
    Values v = read(h263.Get());
    EXPECT_EQ(v.fcc, s263);
    EXPECT_EQ(v.codecType, 270);
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 240);
    EXPECT_EQ(v.bitrate, 400000);
    EXPECT_EQ(v.frameRate, 25.0);
    EXPECT_EQ(v.codecName, u"H.263");

    // The writer's settings, after defaults that wipe earlier changes.
    h263->put_InternalCodecType(0);
    h263->put_fccHandler(0);
    // Both identifying properties were just set to 0, so finding S263 and 270 again shows that the
    // defaults restore them and do not merely leave them alone.
    ASSERT_EQ(h263->SetDefaultProperties(), S_OK);
    v = read(h263.Get());
    EXPECT_EQ(v.fcc, s263);
    EXPECT_EQ(v.codecType, 270);
    // All four values differ from the defaults of 320, 240, 400000 and 25, so none of the checks
    // below can pass on a format that was only reset.
    h263->put_Width(176);
    h263->put_Height(144);
    h263->put_Bitrate(250000);
    h263->put_FrameRate(12.5);

    ComPtr<IUnknown> copyUnknown;
    ASSERT_EQ(h263->CreateDuplicate(copyUnknown.Put()), S_OK);
    auto copy = copyUnknown.As<IQivH263VideoFormat>();
    ASSERT_TRUE(copy);
    // The copy must still report 176 after this, and so must the format loaded from it.
    h263->put_Width(640);
    auto loaded = RoundTrip(copy.Get()).As<IQivH263VideoFormat>();
    ASSERT_TRUE(loaded);
    for (IQivH263VideoFormat* f : {copy.Get(), loaded.Get()}) {
        v = read(f);
        EXPECT_EQ(v.fcc, s263);
        EXPECT_EQ(v.codecType, 270);
        EXPECT_EQ(v.width, 176);
        EXPECT_EQ(v.height, 144);
        EXPECT_EQ(v.bitrate, 250000);
        EXPECT_EQ(v.frameRate, 12.5);
    }

    // The XML names the class, so stored descriptions load back as H.263 formats.
    auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
    Com::Bstr xml;
    ASSERT_EQ(serializer->SaveToXML(h263.Get(), Com::Bstr(u"video").Get(), xml.Out()), S_OK);
    // The closing quote is part of the search, so a longer class name with the same beginning
    // would not match.
    EXPECT_NE(xml.View().find(u"FormatClass=\"CQivH263VideoFormat\""), std::u16string::npos);
}

TEST_F(CodecFormatTest, MPEG4ZonesAreIndexedWithinTheirCount)
{
    auto mpeg4 = Create<IQivMPEG4VideoFormat>(CLSID_CQivMPEG4VideoFormat);
    LONG count = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    mpeg4->get_ZonesCount(&count);
    // A new format already has one zone, so index 0 is usable before any count is set.
    EXPECT_EQ(count, 1);
    mpeg4->get_ZoneChromaOptimizerEnabled(0, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // With a count of 1 the only valid index is 0: index 1 is the first past the end, and -1 lies
    // below the start. Both the setter and the getter have to check.
    EXPECT_EQ(mpeg4->put_ZoneFrame(1, 10), E_INVALIDARG);
    EXPECT_EQ(mpeg4->get_ZoneFrame(-1, &count), E_INVALIDARG);
    EXPECT_EQ(mpeg4->put_ZonesCount(1025), E_INVALIDARG);
    ASSERT_EQ(mpeg4->put_ZonesCount(3), S_OK);
    // Three zones have the indices 0 to 2, so this writes to the last one, which did not exist
    // before the count was raised.
    ASSERT_EQ(mpeg4->put_ZoneFrame(2, 250), S_OK);
    LONG frame = -1;
    mpeg4->get_ZoneFrame(1, &frame);
    // Zone 1 was added by the larger count and never written, so it reads as 0 and not as the -1
    // the variable started with.
    EXPECT_EQ(frame, 0);
    auto loaded = RoundTrip(mpeg4.Get()).As<IQivMPEG4VideoFormat>();
    ASSERT_TRUE(loaded);
    loaded->get_ZoneFrame(2, &frame);
    // Zone 2 can hold 250 only if the count of 3 was restored as well, since an index beyond the
    // count is refused.
    EXPECT_EQ(frame, 250);
    loaded->get_ZoneChromaOptimizerEnabled(0, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

TEST_F(CodecFormatTest, SettingsAreTakenOverBetweenFormatsOfOneCodec)
{
    auto from = Create<IQivWMVVideoFormat>(CLSID_CQivWMVVideoFormat);
    auto to = Create<IQivWMVVideoFormat>(CLSID_CQivWMVVideoFormat);
    from->put_Quality(12);
    from->put_IsVBR(VARIANT_TRUE);
    // The settings are read from the other format object itself; no copy or XML is involved.
    ASSERT_EQ(to->SetPropertiesByFormat(from.Get()), S_OK);
    LONG quality = 0;
    VARIANT_BOOL vbr = VARIANT_FALSE;
    to->get_Quality(&quality);
    to->get_IsVBR(&vbr);
    EXPECT_EQ(quality, 12);
    EXPECT_EQ(vbr, VARIANT_TRUE);
    // Audio formats do not take over video settings.
    auto audio = Create<IQivRMAudioFormat>(CLSID_CQivRMAudioFormat);
    // Both objects are formats, so the refusal comes from the differing media types and not from
    // an unusable argument.
    EXPECT_EQ(audio->SetPropertiesByFormat(from.Get()), E_INVALIDARG);
}

// The indexed audio format's FormatIndex and CodecIndex: kept by copies and the XML form once
// given, and absent from the XML of a format that never had them, so that a stored document
// without them saves back as it was read.
TEST_F(CodecFormatTest, RMAudioIndicesAreWrittenOnlyOnceGiven)
{
    auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
    // Returns the saved text itself, so whole documents can be compared as strings.
    auto xmlOf = [&](IUnknown* format) {
        Com::Bstr xml;
        EXPECT_EQ(serializer->SaveToXML(format, Com::Bstr(u"format").Get(), xml.Out()), S_OK);
        return xml.Str();
    };
    auto rm = Create<IQivRMAudioFormat>(CLSID_CQivRMAudioFormat);
    LONG format = -1, codec = -1;
    rm->get_FormatIndex(&format);
    rm->get_CodecIndex(&codec);
    // The getters answer 0 although neither index was given. The value alone therefore does not
    // tell a missing index from a given 0; the XML does.
    EXPECT_EQ(format, 0);
    EXPECT_EQ(codec, 0);
    // The refused value must not count as given either: the XML saved right after this is expected
    // to hold no FormatIndex.
    EXPECT_EQ(rm->put_FormatIndex(-1), E_INVALIDARG);
    const std::u16string plain = xmlOf(rm.Get());
    EXPECT_EQ(plain.find(u"FormatIndex"), std::u16string::npos) << Platform::Utf16ToUtf8(plain);
    EXPECT_EQ(plain.find(u"CodecIndex"), std::u16string::npos);
    // Read back and written again, the document is the same.
    EXPECT_EQ(xmlOf(RoundTrip(rm.Get()).Get()), plain);

    // Given values, even the defaults, are kept through a copy and the XML form.
    ASSERT_EQ(rm->put_FormatIndex(7), S_OK);
    // Zero is also what an index reads as when it was never given, so this shows that the call
    // itself, not a differing value, makes the attribute appear.
    ASSERT_EQ(rm->put_CodecIndex(0), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(rm->CreateDuplicate(copy.Put()), S_OK);
    // Only the original changes. The XML below is made from the copy and must still say 7.
    rm->put_FormatIndex(1);
    const std::u16string given = xmlOf(copy.Get());
    EXPECT_NE(given.find(u"FormatIndex=\"7\""), std::u16string::npos) << Platform::Utf16ToUtf8(given);
    EXPECT_NE(given.find(u"CodecIndex=\"0\""), std::u16string::npos);
    auto loaded = RoundTrip(copy.Get()).As<IQivRMAudioFormat>();
    ASSERT_TRUE(loaded);
    loaded->get_FormatIndex(&format);
    EXPECT_EQ(format, 7);
    // Equal text shows that loading also restores which indices were given, not just their values.
    EXPECT_EQ(xmlOf(loaded.Get()), given);
    // The defaults forget that they were given.
    ASSERT_EQ(loaded->SetDefaultProperties(), S_OK);
    // After the reset the attribute is gone again; writing it with the value 0 would fail this
    // check.
    EXPECT_EQ(xmlOf(loaded.Get()).find(u"FormatIndex"), std::u16string::npos);
}
