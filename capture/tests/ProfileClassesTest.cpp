// The profile classes by file type, their codec interfaces and extensions, and the WMV and
// RealMedia settings.

#include "ProfileTestSupport.h"

#include "capture/AVIProfile.h"
#include "capture/AVProfileList.h"
#include "capture/BluRayProfile.h"
#include "capture/DVDProfile.h"
#include "capture/MPEG2Profile.h"
#include "capture/QTProfile.h"
#include "capture/RMProfile.h"
#include "capture/SWFProfile.h"
#include "capture/VPXVideoFormat.h"
#include "capture/WMVProfile.h"

#include "platform/com/ComBstr.h"

#include <typeinfo>

using namespace CaptureTests;

namespace {

bool ReadProfile(PX3::AVProfile& profile, const std::u16string& xml)
{
    XML::XMLDocumentWrapper document;
    return profile.Load(Element(document, xml));
}

std::u16string WrittenFileType(PX3::AVProfile& profile)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"profile");
    profile.Save(node);
    return Attribute(node.FindNode(u"videoinfo"), u"filetype");
}

const std::u16string kH264 = u"<format FormatClass=\"CQivH264VideoFormat\" Width=\"640\" Height=\"480\"/>";

} // namespace

TEST(ProfileClassesTest, QuickTimeKeepsItsVariant)
{
    struct Case
    {
        const char16_t* videoInfo;
        int type;
        const char16_t* extension;
    };
    const Case cases[] = {
        {u"<videoinfo filetype=\"19\">", 19, u".mp4"},
        {u"<videoinfo filetype=\"14\">", 14, u".mov"},
        {u"<videoinfo filetype=\"16\">", 16, u".3gp"},
        {u"<videoinfo filetype=\"18\">", 18, u".3g2"},
        {u"<videoinfo filetype=\"23\">", 23, u".m4v"},
        {u"<videoinfo filetype=\"24\">", 24, u".m4a"},
        {u"<videoinfo>", 5, u".mov"},
        {u"<videoinfo filetype=\"mp4\">", 5, u".mov"},
        {u"<videoinfo filetype=\"6\">", 22, u".mp4"}, // refused: the type read before stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PX3::QTProfile profile;
        profile.SetFileType(22);
        ASSERT_TRUE(ReadProfile(profile, u"<profile>" + std::u16string(c.videoInfo) + kH264 +
                                             u"</videoinfo></profile>"));
        EXPECT_EQ(profile.GetFileType(), c.type);
        EXPECT_EQ(profile.GetFileExtension().Std(), c.extension);
        EXPECT_EQ(WrittenFileType(profile), Platform::FormatInt(c.type));
    }
    PX3::QTProfile noVideoInfo;
    noVideoInfo.SetFileType(20);
    ASSERT_TRUE(ReadProfile(noVideoInfo, u"<profile><audioinfo/></profile>"));
    EXPECT_EQ(noVideoInfo.GetFileType(), 20);
}

TEST(ProfileClassesTest, VariantsOutsideTheClassAreIgnored)
{
    PX3::QTProfile qt;
    qt.SetFileType(6);
    EXPECT_EQ(qt.GetFileType(), 5);
    PX3::SWFProfile swf;
    swf.SetFileType(8);
    EXPECT_EQ(swf.GetFileType(), 7);
    EXPECT_EQ(swf.GetFileExtension().Std(), u".swf");
    swf.SetFileType(49);
    EXPECT_EQ(swf.GetFileExtension().Std(), u".f4v");
    PX3::BluRayProfile bluRay;
    bluRay.SetFileType(28);
    EXPECT_EQ(bluRay.GetFileType(), 27);
    EXPECT_EQ(bluRay.GetFileExtension().Std(), u"");
    bluRay.SetFileType(26);
    EXPECT_EQ(bluRay.GetFileExtension().Std(), u".m2ts");
    PX3::DVDProfile dvd;
    EXPECT_EQ(dvd.GetFileType(), 11);
    EXPECT_EQ(dvd.GetFileExtension().Std(), u"");
    EXPECT_NE(dynamic_cast<PX3::DVDProfile*>(dvd.CreateNew().get()), nullptr);
    // An MPEG-2 profile read with type 12 is written back with 2.
    PX3::MPEG2Profile mpeg2;
    ASSERT_TRUE(ReadProfile(
        mpeg2, u"<profile><videoinfo filetype=\"12\"><format FormatClass=\"CQivMPEGsVideoFormat\"/>"
               u"</videoinfo></profile>"));
    EXPECT_EQ(WrittenFileType(mpeg2), u"2");
}

TEST(ProfileClassesTest, CodecInterfacesFollowTheVideoFormat)
{
    // The default video format of AVI is MPEG-4: its extension is there from the start.
    PX3::AVIProfile avi;
    EXPECT_EQ(avi.GetH264Format(), nullptr);
    EXPECT_NE(avi.GetMPEG4Format(), nullptr);

    auto mpeg4 = Create<IQivVideoFormat>(CLSID_CQivMPEG4VideoFormat);
    ASSERT_TRUE(avi.SetVideoFormat(mpeg4.Get(), true));
    EXPECT_EQ(avi.GetH264Format(), nullptr);
    PX3::MPEG4VideoFormat* extension = avi.GetMPEG4Format();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetCodecType(), 1);
    mpeg4->put_InternalCodecType(8);
    EXPECT_EQ(avi.GetMPEG4Format(), nullptr);
    mpeg4->put_InternalCodecType(1);

    // Without keepValues the codec settings of the old object go into the new one.
    auto oldCodec = mpeg4.As<IQivMPEG4VideoFormat>();
    oldCodec->put_DesiredQuant(123);
    auto next = Create<IQivVideoFormat>(CLSID_CQivMPEG4VideoFormat);
    ASSERT_TRUE(avi.SetVideoFormat(next.Get(), false));
    LONG quant = 0;
    next.As<IQivMPEG4VideoFormat>()->get_DesiredQuant(&quant);
    EXPECT_EQ(quant, 123);
    // With keepValues nothing is copied.
    auto kept = Create<IQivVideoFormat>(CLSID_CQivMPEG4VideoFormat);
    next.As<IQivMPEG4VideoFormat>()->put_DesiredQuant(77);
    ASSERT_TRUE(avi.SetVideoFormat(kept.Get(), true));
    kept.As<IQivMPEG4VideoFormat>()->get_DesiredQuant(&quant);
    EXPECT_EQ(quant, 400);

    // The extension works on the current object: its defaults go into the new one only.
    kept.As<IQivMPEG4VideoFormat>()->put_DesiredQuant(5);
    kept->put_Width(1000);
    ASSERT_NE(avi.GetMPEG4Format(), nullptr);
    avi.GetMPEG4Format()->SetDefaults();
    kept.As<IQivMPEG4VideoFormat>()->get_DesiredQuant(&quant);
    EXPECT_EQ(quant, 400);
    LONG width = 0, bitrate = 0;
    kept->get_Width(&width);
    kept->get_Bitrate(&bitrate);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(bitrate, 700000);
    next.As<IQivMPEG4VideoFormat>()->get_DesiredQuant(&quant);
    EXPECT_EQ(quant, 77);
}

TEST(ProfileClassesTest, CodecDefaultsChangeOnlyTheirTable)
{
    Com::ComPtr<IQivH264VideoFormat> holder;
    PX3::H264VideoFormat extension(holder);
    EXPECT_FALSE(extension.IsValid());
    extension.SetDefaults(); // nothing to write to

    holder = Create<IQivH264VideoFormat>(CLSID_CQivH264VideoFormat);
    ASSERT_TRUE(extension.IsValid());
    holder->put_LevelIDC(51);
    holder->put_Width(1920);
    holder->put_DesiredQuant(10);
    holder->put_Cabac(VARIANT_FALSE);
    const Com::Bstr pass(u"/elsewhere");
    holder->put_StatFileName(pass.Get());
    extension.SetDefaults();
    LONG level = 0, width = 0, quant = 0;
    VARIANT_BOOL cabac = VARIANT_FALSE;
    Com::Bstr file;
    holder->get_LevelIDC(&level);
    holder->get_Width(&width);
    holder->get_DesiredQuant(&quant);
    holder->get_Cabac(&cabac);
    holder->get_StatFileName(file.Out());
    EXPECT_EQ(level, 51);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(quant, 26);
    EXPECT_EQ(cabac, VARIANT_TRUE);
    EXPECT_EQ(file.Str(), u"c:/h264.pass");

    Com::ComPtr<IQivVPXVideoFormat> vpxHolder = Create<IQivVPXVideoFormat>(CLSID_CQivVPXVideoFormat);
    PX3::VPXVideoFormat vpx(vpxHolder);
    vpxHolder->put_Bitrate(999);
    vpxHolder->put_KeyFrameMaxDist(1);
    vpx.SetDefaults();
    LONG dist = 0, bitrate = 0;
    vpxHolder->get_KeyFrameMaxDist(&dist);
    vpxHolder->get_Bitrate(&bitrate);
    EXPECT_EQ(dist, 9999);
    EXPECT_EQ(bitrate, 999);
    EXPECT_EQ(vpx.GetCodecType(), 25);
}

TEST(ProfileClassesTest, RefusedDefaultWritesDoNotStopTheRest)
{
    // Without zones the component refuses the three zone writes; the writes after them go on.
    Com::ComPtr<IQivMPEG4VideoFormat> holder = Create<IQivMPEG4VideoFormat>(CLSID_CQivMPEG4VideoFormat);
    ASSERT_EQ(holder->put_ZonesCount(0), S_OK);
    holder->put_MaxKeyInterval(1);
    holder->put_Brightness(9);
    PX3::MPEG4VideoFormat extension(holder);
    extension.SetDefaults();
    LONG interval = 0, brightness = -1;
    holder->get_MaxKeyInterval(&interval);
    holder->get_Brightness(&brightness);
    EXPECT_EQ(interval, 300);
    EXPECT_EQ(brightness, 0);
}

TEST(ProfileClassesTest, FactoryAndCreateNewMakeTheSameClass)
{
    PX3::AVProfileList list;
    for (int fileType : {1, 2, 3, 4, 5, 7, 8, 11, 12, 14, 24, 10, 26, 27, 28, 29, 31, 33, 49, 50, 55}) {
        SCOPED_TRACE(fileType);
        std::unique_ptr<PX3::AVProfile> profile = list.CreateProfile(fileType);
        ASSERT_NE(profile, nullptr);
        std::unique_ptr<PX3::XMLProfile> copy = profile->CreateNew();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(*profile));
        EXPECT_EQ(copy->GetName().Std(), u"New profile");
    }
    for (int fileType : {0, 6, 9, 13, 25, 30, 32, 34, 48, 51, 54, 56, -3}) {
        EXPECT_EQ(list.CreateProfile(fileType), nullptr) << fileType;
    }
}

TEST(ProfileClassesTest, MPEG2AcceptsOnlyMPEGFamilyFormats)
{
    PX3::MPEG2Profile mpeg2;
    EXPECT_TRUE(mpeg2.SetVideoFormat(Create<IQivVideoFormat>(CLSID_CQivMPEGsVideoFormat).Get(), false));
    auto wmv = Create<IQivVideoFormat>(CLSID_CQivWMVVideoFormat);
    EXPECT_FALSE(mpeg2.SetVideoFormat(wmv.Get(), false));
    Com::ComPtr<IUnknown> probe;
    EXPECT_EQ(mpeg2.QueryVideoFormat(IID_IQivMPEGsVideoFormat, probe.PutVoid()), S_OK);
    PX3::DVDProfile dvd;
    EXPECT_FALSE(dvd.SetVideoFormat(Create<IQivVideoFormat>(CLSID_CQivH264VideoFormat).Get(), true));
}

TEST(ProfileClassesTest, WindowsMediaSettings)
{
    PX3::WMVProfile wmv;
    // A new profile holds the default Windows Media formats: the getters answer their settings
    // and the setters reach them.
    EXPECT_EQ(wmv.GetQuality(), 80);
    EXPECT_FALSE(wmv.GetIsVBR());
    wmv.SetQuality(50);
    EXPECT_EQ(wmv.GetQuality(), 50);
    EXPECT_EQ(wmv.GetProfileNum(), 0);

    ASSERT_TRUE(ReadProfile(wmv,
                            u"<profile><videoinfo filetype=\"3\"><format FormatClass=\"CQivWMVVideoFormat\" "
                            u"Quality=\"42\" IsVBR=\"true\"/></videoinfo><audioinfo><format "
                            u"FormatClass=\"CQivWMAAudioFormat\" ProfileNum=\"6\"/></audioinfo></profile>"));
    EXPECT_EQ(wmv.GetQuality(), 42);
    EXPECT_TRUE(wmv.GetIsVBR());
    EXPECT_EQ(wmv.GetProfileNum(), 6);

    // Another kind of object is refused; the profile keeps its object.
    EXPECT_FALSE(wmv.SetVideoFormat(Create<IQivVideoFormat>(CLSID_CQivVideoFormat).Get(), false));
    EXPECT_FALSE(wmv.SetAudioFormat(Create<IQivAudioFormat>(CLSID_CQivAudioFormat).Get(), false));
    EXPECT_EQ(wmv.GetQuality(), 42);

    // Without keepValues the settings go over into the new object.
    auto next = Create<IQivWMVVideoFormat>(CLSID_CQivWMVVideoFormat);
    ASSERT_TRUE(wmv.SetVideoFormat(next.Get(), false));
    LONG quality = 0;
    VARIANT_BOOL vbr = VARIANT_FALSE;
    next->get_Quality(&quality);
    next->get_IsVBR(&vbr);
    EXPECT_EQ(quality, 42);
    EXPECT_EQ(vbr, VARIANT_TRUE);

    // A read without an audio format keeps answering from the WMA interface held before.
    ASSERT_TRUE(ReadProfile(wmv,
                            u"<profile><videoinfo filetype=\"3\"><format FormatClass=\"CQivWMVVideoFormat\"/>"
                            u"</videoinfo></profile>"));
    EXPECT_EQ(wmv.GetAudioFormatHandler().Get(), nullptr);
    EXPECT_EQ(wmv.GetProfileNum(), 6);

    // A new profile without keepValues hands its default settings to the new object.
    PX3::WMVProfile fresh;
    auto zeroed = Create<IQivWMVVideoFormat>(CLSID_CQivWMVVideoFormat);
    zeroed->put_HasSMPTE(VARIANT_TRUE);
    zeroed->put_Quality(5);
    ASSERT_TRUE(fresh.SetVideoFormat(zeroed.Get(), false));
    VARIANT_BOOL smpte = VARIANT_TRUE;
    zeroed->get_HasSMPTE(&smpte);
    zeroed->get_Quality(&quality);
    EXPECT_EQ(smpte, VARIANT_FALSE);
    EXPECT_EQ(quality, 80);
}

TEST(ProfileClassesTest, RealMediaAudioTakesOnlyItsOwnSettings)
{
    PX3::RMProfile rm;
    ASSERT_TRUE(
        ReadProfile(rm, u"<profile><videoinfo filetype=\"4\"><format FormatClass=\"CQivRMVideoFormat\" "
                        u"Quality=\"33\"/></videoinfo><audioinfo><format FormatClass=\"CQivRMAudioFormat\" "
                        u"AudioMode=\"2\" Complexity=\"3\" SampleRate=\"22050\"/></audioinfo></profile>"));
    EXPECT_EQ(rm.GetQuality(), 33);
    EXPECT_EQ(rm.GetAudioMode(), 2);
    EXPECT_EQ(rm.GetAudioComplexity(), 3);
    auto next = Create<IQivRMAudioFormat>(CLSID_CQivRMAudioFormat);
    next->put_SampleRate(8000);
    ASSERT_TRUE(rm.SetAudioFormat(next.Get(), false));
    LONG mode = 0, complexity = 0, rate = 0;
    next->get_AudioMode(&mode);
    next->get_Complexity(&complexity);
    next->get_SampleRate(&rate);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(complexity, 3);
    EXPECT_EQ(rate, 8000);
    EXPECT_FALSE(rm.SetVideoFormat(Create<IQivVideoFormat>(CLSID_CQivWMVVideoFormat).Get(), false));
}
