// The codec format classes: created by class identifier, their codec settings from the
// property lists, and their XML form through the serializer.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <string>

using Com::ComPtr;

namespace {

class CodecFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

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
        auto serializer = Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
        BSTR name = SysAllocString(u"format");
        BSTR xml = nullptr;
        EXPECT_EQ(serializer->SaveToXML(format, name, &xml), S_OK);
        ComPtr<IUnknown> loaded;
        EXPECT_EQ(serializer->LoadFromXML(xml, loaded.Put()), S_OK);
        SysFreeString(name);
        SysFreeString(xml);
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
        LONG codecType;
    };
    const Case cases[] = {
        {&CLSID_CQivH264VideoFormat, &IID_IQivH264VideoFormat, 101, 8},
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
        ComPtr<IUnknown> other;
        EXPECT_EQ(media->QueryInterface(IID_IQivMPEG2VideoFormat, other.PutVoid()), E_NOINTERFACE);
        if (c.codecType >= 0) {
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
    BSTR file = nullptr;
    h264->get_DesiredQuant(&quant);
    h264->get_Cabac(&cabac);
    h264->get_StatFileName(&file);
    EXPECT_EQ(quant, 26);
    EXPECT_EQ(cabac, VARIANT_TRUE);
    EXPECT_EQ(std::u16string(file, SysStringLen(file)), u"c:/h264.pass");
    SysFreeString(file);

    h264->put_DesiredQuant(31);
    h264->put_Cabac(VARIANT_FALSE);
    BSTR path = SysAllocString(u"/tmp/pass & <1>");
    h264->put_StatFileName(path);
    SysFreeString(path);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(h264->CreateDuplicate(copy.Put()), S_OK);
    h264->put_DesiredQuant(1);
    auto loaded = RoundTrip(copy.Get()).As<IQivH264VideoFormat>();
    ASSERT_TRUE(loaded);
    loaded->get_DesiredQuant(&quant);
    loaded->get_Cabac(&cabac);
    loaded->get_StatFileName(&file);
    EXPECT_EQ(quant, 31);
    EXPECT_EQ(cabac, VARIANT_FALSE);
    EXPECT_EQ(std::u16string(file, SysStringLen(file)), u"/tmp/pass & <1>");
    SysFreeString(file);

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

TEST_F(CodecFormatTest, MPEG4ZonesAreIndexedWithinTheirCount)
{
    auto mpeg4 = Create<IQivMPEG4VideoFormat>(CLSID_CQivMPEG4VideoFormat);
    LONG count = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    mpeg4->get_ZonesCount(&count);
    EXPECT_EQ(count, 1);
    mpeg4->get_ZoneChromaOptimizerEnabled(0, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(mpeg4->put_ZoneFrame(1, 10), E_INVALIDARG);
    EXPECT_EQ(mpeg4->get_ZoneFrame(-1, &count), E_INVALIDARG);
    EXPECT_EQ(mpeg4->put_ZonesCount(1025), E_INVALIDARG);
    ASSERT_EQ(mpeg4->put_ZonesCount(3), S_OK);
    ASSERT_EQ(mpeg4->put_ZoneFrame(2, 250), S_OK);
    LONG frame = -1;
    mpeg4->get_ZoneFrame(1, &frame);
    EXPECT_EQ(frame, 0);
    auto loaded = RoundTrip(mpeg4.Get()).As<IQivMPEG4VideoFormat>();
    ASSERT_TRUE(loaded);
    loaded->get_ZoneFrame(2, &frame);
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
    ASSERT_EQ(to->SetPropertiesByFormat(from.Get()), S_OK);
    LONG quality = 0;
    VARIANT_BOOL vbr = VARIANT_FALSE;
    to->get_Quality(&quality);
    to->get_IsVBR(&vbr);
    EXPECT_EQ(quality, 12);
    EXPECT_EQ(vbr, VARIANT_TRUE);
    // Audio formats do not take over video settings.
    auto audio = Create<IQivRMAudioFormat>(CLSID_CQivRMAudioFormat);
    EXPECT_EQ(audio->SetPropertiesByFormat(from.Get()), E_INVALIDARG);
}
