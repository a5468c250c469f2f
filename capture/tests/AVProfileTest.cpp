// The profile bases: reading and writing a `profile` element, localised names, final actions
// and the media-format operations.

#include "ProfileTestSupport.h"

#include "capture/AVIProfile.h"
#include "capture/GIFProfile.h"
#include "capture/ProfileAttributeReaders.h"

using namespace CaptureTests;

namespace {

const std::u16string kVideo =
    u"<videoinfo filetype=\"50\"><format FormatClass=\"CQivVideoFormat\" Width=\"640\" Height=\"480\" "
    u"FrameRate=\"10\"/></videoinfo>";
const std::u16string kAudio =
    u"<audioinfo><format FormatClass=\"CQivAudioFormat\" SampleRate=\"22050\" Channels=\"1\"/></audioinfo>";

std::unique_ptr<PX3::GIFProfile> Read(const std::u16string& xml, bool expected = true)
{
    auto profile = std::make_unique<PX3::GIFProfile>();
    XML::XMLDocumentWrapper document;
    EXPECT_EQ(profile->Load(Element(document, xml)), expected);
    return profile;
}

std::u16string Written(PX3::AVProfile& profile)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"profile");
    profile.Save(node);
    return Xml(node);
}

} // namespace

TEST(ProfileAttributeReadersTest, MalformedAndMissingAttributesGiveTheDefault)
{
    struct Case
    {
        const char16_t* value; // null: no attribute
        int expected;
    };
    const Case cases[] = {
        {u"12", 12},
        {u"5x", 5},
        {u" -7", -7},
        {u"+3", 3},
        {u"abc", 99},
        {u"", 99},
        {nullptr, 99},
        {u"-", 99},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        XML::XMLDocumentWrapper document;
        XML::XMLNodeWrapper node = document.AppendNode(u"e");
        if (c.value) {
            node.SetAttributeValue(u"n", c.value);
        }
        EXPECT_EQ(PX3::ReadIntAttribute(node, u"n", 99), c.expected) << (c.value ? "set" : "missing");
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = Element(document, u"<e empty=\"\"/>");
    EXPECT_EQ(PX3::ReadStringAttribute(node, u"empty", u"default").Std(), u"");
    EXPECT_EQ(PX3::ReadStringAttribute(node, u"missing", u"default").Std(), u"default");
    EXPECT_EQ(PX3::ReadIntAttribute(XML::XMLNodeWrapper(), u"n", 4), 4);
}

TEST(AVProfileTest, ReadsIdentityFormatsAndKeepsAdditionalParam)
{
    auto profile = Read(u"<profile name=\"n\" description=\"d\" comment=\"c\" GUID=\"{not-a-guid}\">"
                        u"<AdditionalParam a=\"1\"><x>y</x></AdditionalParam>" +
                        kAudio + kVideo + u"</profile>");
    EXPECT_EQ(profile->GetName().Std(), u"n");
    EXPECT_EQ(profile->GetDescription().Std(), u"d");
    EXPECT_EQ(profile->GetComment().Std(), u"c");
    EXPECT_EQ(profile->GetGUID().Std(), u"{not-a-guid}");
    EXPECT_EQ(profile->GetWidth(), 640);
    EXPECT_EQ(profile->GetFrameRate(), 10.0);
    EXPECT_EQ(profile->GetSampleRate(), 22050);
    EXPECT_EQ(profile->GetChannels(), 1);

    // Written back in the fixed order, the additional element last and unchanged.
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"profile");
    ASSERT_TRUE(profile->Save(node));
    ASSERT_EQ(node.GetNodesCount(), 4);
    const char16_t* order[] = {u"videoinfo", u"audioinfo", u"final_actions", u"AdditionalParam"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PX3::Detail::LocalName(node.GetNode(i)).Std(), order[i]);
    }
    EXPECT_EQ(Xml(node.GetNode(3)), u"<AdditionalParam a=\"1\"><x>y</x></AdditionalParam>");
    EXPECT_EQ(Attribute(node.GetNode(0), u"filetype"), u"50");
    EXPECT_EQ(Attribute(node, u"GUID"), u"{not-a-guid}");
}

TEST(AVProfileTest, MissingFormatsAndEmptyElements)
{
    // Video only: no audio format afterwards.
    auto videoOnly = Read(u"<profile name=\"v\">" + kVideo + u"</profile>");
    EXPECT_EQ(videoOnly->GetAudioFormatHandler().Get(), nullptr);
    EXPECT_EQ(videoOnly->GetSampleRate(), 0);
    // Neither format: reads; the video format is the constructor's default of the file type.
    auto neither = Read(u"<profile name=\"n\"><videoinfo filetype=\"50\"/></profile>");
    EXPECT_EQ(neither->GetWidth(), 320);
    EXPECT_EQ(neither->GetAudioFormatHandler().Get(), nullptr);
    // Writing a profile without audio still writes empty audioinfo and final_actions; without
    // any format the write reports false.
    EXPECT_EQ(Written(*videoOnly).find(u"<audioinfo/><final_actions/>") != std::u16string::npos, true);
    BareProfile bare;
    XML::XMLDocumentWrapper source;
    EXPECT_TRUE(bare.Load(Element(source, u"<profile name=\"n\"><videoinfo filetype=\"50\"/></profile>")));
    EXPECT_EQ(bare.GetVideoFormatHandler().Get(), nullptr);
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"profile");
    EXPECT_FALSE(bare.Save(node));
    EXPECT_EQ(Xml(node),
              u"<profile name=\"n\" description=\"\" comment=\"\" GUID=\"\"><videoinfo filetype=\"0\"/>"
              u"<audioinfo/><final_actions/></profile>");
    // A node named Profile is neither read nor written.
    Read(u"<Profile name=\"x\">" + kVideo + u"</Profile>", false);
    XML::XMLNodeWrapper capital = document.CreateNode(u"Profile");
    EXPECT_FALSE(videoOnly->Save(capital));
    EXPECT_EQ(capital.GetNodesCount(), 0);
}

TEST(AVProfileTest, EnglishLocaleNamesTheProfile)
{
    struct Case
    {
        const char* name;
        const char16_t* localization;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"english",
         u"<locale xml:lang=\"de\"><name>Deutsch</name></locale><locale xml:lang=\"en\"><name>English</name>"
         u"<description>d</description></locale>",
         u"English"},
        {"capital EN", u"<locale xml:lang=\"EN\"><name>English</name></locale>", u"own"},
        {"german only", u"<locale xml:lang=\"de\"><name>Deutsch</name></locale>", u"own"},
        {"en without name", u"<locale xml:lang=\"en\"><description>d</description></locale>", u"own"},
        {"en with empty name", u"<locale xml:lang=\"en\"><name/></locale>", u"own"},
        {"two en",
         u"<locale xml:lang=\"en\"><name>First</name></locale><locale xml:lang=\"en\"><name>Second</name>"
         u"</locale>",
         u"First"},
        {"en without lang", u"<locale><name>English</name></locale>", u"own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = Read(u"<profile name=\"own\">" + kVideo + u"<localization>" + c.localization +
                            u"</localization></profile>");
        EXPECT_EQ(profile->GetName().Std(), c.expected);
        // The name attribute carries what GetName answers; the locales are not written.
        std::u16string written = Written(*profile);
        EXPECT_NE(written.find(u"name=\"" + std::u16string(c.expected) + u"\""), std::u16string::npos);
        EXPECT_EQ(written.find(u"localization"), std::u16string::npos);
    }
    // The other language stays readable through the locale list.
    auto profile = Read(u"<profile name=\"own\">" + kVideo + u"<localization>" + cases[0].localization +
                        u"</localization></profile>");
    PX3::Locale* german = profile->GetLocales().FindLocale(u"de");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->GetValue(u"name").Std(), u"Deutsch");
    EXPECT_EQ(german->GetValue(u"description").Std(), u"");
}

TEST(AVProfileTest, FinalActionsAreKeptAndWrittenBack)
{
    auto profile = Read(u"<profile name=\"p\">" + kVideo +
                        u"<final_actions><note/><final_action type=\"copy\"/><final_action type=\"open\">"
                        u"<target name=\"a\"/><target/><target name=\"b\"/><other name=\"c\"/></final_action>"
                        u"</final_actions></profile>");
    std::u16string written = Written(*profile);
    EXPECT_NE(
        written.find(u"<final_actions><final_action type=\"\"/><final_action type=\"copy\"/>"
                     u"<final_action type=\"open\"><target name=\"a\"/><target name=\"b\"/></final_action>"
                     u"</final_actions>"),
        std::u16string::npos)
        << std::string(written.begin(), written.end());

    // Writing into an element that holds targets replaces them.
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper source =
        Element(document, u"<final_action type=\"t\"><target name=\"a\"/><target name=\"b\"/>"
                          u"</final_action>");
    PX3::FinalActionList::FinalAction action;
    ASSERT_TRUE(action.Load(source));
    EXPECT_EQ(action.GetTargetCount(), 2);
    EXPECT_EQ(action.GetTarget(2).Std(), u"");
    EXPECT_EQ(action.GetTarget(-1).Std(), u"");
    XML::XMLDocumentWrapper other;
    XML::XMLNodeWrapper target = Element(other, u"<final_action><target name=\"x\"/><target name=\"y\"/>"
                                                u"<target name=\"z\"/></final_action>");
    ASSERT_TRUE(action.Save(target));
    EXPECT_EQ(Xml(target),
              u"<final_action type=\"t\"><target name=\"a\"/><target name=\"b\"/></final_action>");
}

TEST(AVProfileTest, CreateVideoFormatFillsZeroValuesFromTheSource)
{
    struct Case
    {
        const char* name;
        LONG w, h;
        double rate;
        LONG ax, ay;
        bool source;
        LONG sw, sh, sax, say;
        LONG ew, eh;
        double erate;
        LONG eax, eay;
    };
    const Case cases[] = {
        {"nothing, no source", 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 320, 240, 25, 320, 240},
        {"PAL 16:9 source", 0, 0, 0, 0, 0, true, 720, 576, 16, 9, 1024, 576, 25, 1024, 576},
        {"HD 4:3 source", 0, 0, 0, 0, 0, true, 1280, 720, 4, 3, 1280, 960, 25, 1280, 960},
        {"height only", 0, 480, 0, 0, 0, false, 0, 0, 0, 0, 320, 480, 25, 320, 480},
        {"odd width", 641, 0, 29.97, 0, 0, true, 100, 100, 4, 3, 640, 480, 29.97, 640, 480},
        {"both set", 701, 575, 30, 16, 9, false, 0, 0, 0, 0, 700, 574, 30, 16, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PX3::GIFProfile profile;
        ASSERT_TRUE(
            profile.SetVideoFormat(Video(CLSID_CQivVideoFormat, c.w, c.h, c.rate, c.ax, c.ay).Get(), true));
        Com::ComPtr<IQivVideoFormat> source;
        if (c.source) {
            source = Video(CLSID_CQivVideoFormat, c.sw, c.sh, 25, c.sax, c.say);
        }
        Com::ComPtr<IUnknown> result;
        ASSERT_EQ(profile.CreateVideoFormat(result.Put(), source.Get()), S_OK);
        auto v = result.As<IQivVideoFormat>();
        LONG w = 0, h = 0, ax = 0, ay = 0;
        double rate = 0;
        v->get_Width(&w);
        v->get_Height(&h);
        v->get_FrameRate(&rate);
        v->get_AspectRatioX(&ax);
        v->get_AspectRatioY(&ay);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
        EXPECT_DOUBLE_EQ(rate, c.erate);
        EXPECT_EQ(ax, c.eax);
        EXPECT_EQ(ay, c.eay);
        // The profile's own format is not changed.
        EXPECT_EQ(profile.GetWidth(), c.w);
    }
    BareProfile empty;
    Com::ComPtr<IUnknown> result;
    EXPECT_EQ(empty.CreateVideoFormat(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(empty.CreateVideoFormat(result.Put(), nullptr), E_FAIL);
    EXPECT_EQ(result.Get(), nullptr);
}

TEST(AVProfileTest, CreateAudioFormatAndTheFormatSetters)
{
    PX3::GIFProfile profile;
    Com::ComPtr<IUnknown> result;
    EXPECT_EQ(profile.CreateAudioFormat(result.Put(), nullptr), S_OK);
    EXPECT_EQ(result.Get(), nullptr);

    auto audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    audio->put_SampleRate(0);
    audio->put_Channels(0);
    audio->put_SampleSize(24);
    ASSERT_TRUE(profile.SetAudioFormat(audio.Get(), true));
    ASSERT_EQ(profile.CreateAudioFormat(result.Put(), nullptr), S_OK);
    LONG rate = 0, channels = 0, size = 0;
    auto copy = result.As<IQivAudioFormat>();
    copy->get_SampleRate(&rate);
    copy->get_Channels(&channels);
    copy->get_SampleSize(&size);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(size, 24);

    // None: the video keeps its format, the audio goes.
    auto video = Video(CLSID_CQivVideoFormat, 640, 480, 25, 4, 3);
    ASSERT_TRUE(profile.SetVideoFormat(video.Get(), true));
    EXPECT_FALSE(profile.SetVideoFormat(nullptr, false));
    EXPECT_EQ(profile.GetWidth(), 640);
    EXPECT_TRUE(profile.SetAudioFormat(nullptr, false));
    EXPECT_EQ(profile.GetAudioFormatHandler().Get(), nullptr);
    profile.SetSampleRate(8000); // no audio: nothing happens

    // Without keepValues the profile's values go into the new object.
    profile.SetVideoBitrate(123000);
    auto next = Video(CLSID_CQivVideoFormat, 1, 2, 3, 4, 5);
    ASSERT_TRUE(profile.SetVideoFormat(next.Get(), false));
    LONG w = 0, bitrate = 0;
    next->get_Width(&w);
    next->get_Bitrate(&bitrate);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(bitrate, 123000);

    // A RealMedia audio object takes none of the general audio values.
    ASSERT_TRUE(profile.SetAudioFormat(audio.Get(), true));
    auto rm = Create<IQivAudioFormat>(CLSID_CQivRMAudioFormat);
    LONG before = 0;
    rm->get_SampleSize(&before);
    ASSERT_TRUE(profile.SetAudioFormat(rm.Get(), false));
    rm->get_SampleSize(&size);
    EXPECT_EQ(size, before);
}
