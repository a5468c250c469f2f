// Reading a render-job document: whole-number attributes written as numbers beyond what a
// 64-bit integer holds take the end of their range, so the limits of each field still apply
// (converting such a number directly is undefined); a job read from the markup tree its text was
// written from is the job of the text, whatever the attributes hold.

#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/msxml/MarkupTree.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

Qiv::RenderJob Read(const std::string& xml)
{
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(Platform::Utf8ToUtf16(xml), job, error)) << Platform::Utf16ToUtf8(error);
    return job;
}

} // namespace

TEST(RenderJobTest, IntegersBeyondTheirTypeTakeTheLimitsOfTheirField)
{
    const Qiv::RenderJob job = Read(
        "<Cutlane><MultiSource><SingleSource><VideoSources>"
        "<VideoSource FilePath=\"/a.mp4\" AudioTrack=\"-2e+118\" VideoTrack=\"2e+118\" EndTime=\"1000\"/>"
        "</VideoSources><DestinationFormat><VideoFormat Width=\"1e300\" Height=\"-1e300\" "
        "Bitrate=\"9.3e18\"/><AudioFormat SampleRate=\"3e19\" Channels=\"2.5\"/></DestinationFormat>"
        "</SingleSource></MultiSource><Destination FilePath=\"/b.mp4\" FileType=\"-1e40\"/></Cutlane>");
    ASSERT_EQ(job.mainSources.size(), 1u);
    EXPECT_EQ(job.mainSources[0].audioTrack, -1);
    EXPECT_EQ(job.mainSources[0].videoTrack, 1000);
    EXPECT_EQ(job.video.width, 16384);
    EXPECT_EQ(job.video.height, 0);
    EXPECT_EQ(job.video.bitrate, 9223372036854775807LL);
    EXPECT_EQ(job.audio.sampleRate, 384000);
    EXPECT_EQ(job.audio.channels, 2);
    EXPECT_EQ(job.fileType, -1);
}

namespace {

// An element of a job document to build as a markup tree.
struct Node
{
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    std::vector<Node> children;
};

void Build(MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* parent, const Node& node)
{
    MsXml::MarkupTree::Element* element =
        parent ? tree.AppendElement(parent, node.name) : tree.AppendRoot(node.name);
    ASSERT_NE(element, nullptr);
    for (const auto& [name, value] : node.attributes) {
        ASSERT_EQ(tree.SetAttributeText(element, name, value), S_OK);
    }
    for (const Node& child : node.children) {
        Build(tree, element, child);
    }
}

// The same attribute names on a node, each with the value.
std::vector<std::pair<std::u16string, std::u16string>> AllSetTo(const std::vector<std::u16string>& names,
                                                                const std::u16string& value)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const std::u16string& name : names) {
        out.push_back({name, value});
    }
    return out;
}

const std::vector<std::u16string> kVideoNames = {
    u"FilePath",   u"AudioTrack", u"VideoTrack",     u"StartTime",      u"EndTime", u"Speed",
    u"ResizeType", u"CropScale",  u"CorrectAspectX", u"CorrectAspectY", u"SPTrack", u"Stabilize"};
const std::vector<std::u16string> kStyleNames = {
    u"FontName",      u"FontSize", u"Color", u"FontBold",       u"FontItalic",   u"FontUnderline",
    u"FontStrikeout", u"Top",      u"Alpha", u"ContourEnabled", u"ContourWidth", u"ContourColor"};

// A "Cutlane" job of the main stream's sources, with a destination and formats.
Node Job(std::vector<Node> sources)
{
    return {u"Cutlane",
            {{u"SuppressReencoding", u"1"}},
            {{u"MultiSource",
              {},
              {{u"SingleSource",
                {},
                {{u"VideoSources", {}, std::move(sources)},
                 {u"DestinationFormat",
                  {},
                  {{u"VideoFormat",
                    {{u"FormatClass", u"CQivH264VideoFormat"},
                     {u"Width", u"1280"},
                     {u"Height", u"720"},
                     {u"FrameRate", u"29.97"},
                     {u"Bitrate", u"4000000"}}},
                   {u"AudioFormat",
                    {{u"SampleRate", u"48000"}, {u"Channels", u"6"}, {u"Bitrate", u"192000"}}}}}}}}},
             {u"Destination", {{u"FilePath", u"/out/job.mp4"}, {u"FileType", u"7"}}}}};
}

// Whether the tree's job and its text's are the same, with the same answer; the job is given.
void ExpectSameBothWays(const Node& root, bool readable, Qiv::RenderJob* read = nullptr)
{
    MsXml::MarkupTree tree;
    Build(tree, nullptr, root);
    const std::u16string text = Platform::Utf8ToUtf16(tree.DocumentMarkup());
    Qiv::RenderJob fromText;
    Qiv::RenderJob fromTree;
    std::u16string textError;
    std::u16string treeError;
    EXPECT_EQ(Qiv::ReadRenderJob(text, fromText, textError), readable) << Platform::Utf16ToUtf8(textError);
    EXPECT_EQ(Qiv::ReadRenderJob(tree, text, fromTree, treeError), readable)
        << Platform::Utf16ToUtf8(treeError);
    EXPECT_EQ(treeError, textError);
    EXPECT_TRUE(fromTree == fromText);
    if (read) {
        *read = fromTree;
    }
}

} // namespace

// Every attribute of a source's placement and subpicture style with a value of its own (the
// second clip's flags the other way round), then all of them absent, present but empty, at the
// bounds of their fields and one past them, and written in the other forms numbers take.
TEST(RenderJobTest, AJobReadFromItsTreeIsTheJobOfItsText)
{
    const Node distinct = Job({
        {u"VideoSource",
         {{u"FilePath", u"/m/a.mp4"},
          {u"AudioTrack", u"2"},
          {u"VideoTrack", u"3"},
          {u"StartTime", u"1500"},
          {u"EndTime", u"4500.5"},
          {u"Speed", u"1.25"},
          {u"ResizeType", u"2"},
          {u"CropScale", u"37"},
          {u"CorrectAspectX", u"16"},
          {u"CorrectAspectY", u"9"},
          {u"SPTrack", u"4"},
          {u"Stabilize", u"1"}},
         {{u"SubPictureSetting",
           {{u"FontName", u"Serif"},
            {u"FontSize", u"31"},
            {u"Color", u"-65536"},
            {u"FontBold", u"1"},
            {u"FontItalic", u"0"},
            {u"FontUnderline", u"1"},
            {u"FontStrikeout", u"0"},
            {u"Top", u"1"},
            {u"Alpha", u"200"},
            {u"ContourEnabled", u"0"},
            {u"ContourWidth", u"5"},
            {u"ContourColor", u"-16711936"}}},
          {u"StabilizeSettings", {{u"Zoom", u"1.5"}, {u"Level", u"0.25"}}}}},
        {u"VideoCompose", {{u"Time", u"700"}, {u"effectid", u"12"}, {u"randomnumber", u"5"}}},
        {u"VideoSource",
         {{u"FilePath", u"/m/b.mp4"}, {u"EndTime", u"9000"}, {u"Stabilize", u"0"}},
         {{u"SubPictureSetting",
           {{u"FontBold", u"0"},
            {u"FontItalic", u"1"},
            {u"FontUnderline", u"0"},
            {u"FontStrikeout", u"1"},
            {u"Top", u"0"},
            {u"ContourEnabled", u"1"}}}}},
        {u"ImageSource",
         {{u"FilePath", u"/m/c.png"},
          {u"Duration", u"2500"},
          {u"BackColor", u"16711680"},
          {u"ResizeType", u"0"},
          {u"CropLeft", u"11"},
          {u"CropTop", u"22"},
          {u"CropWidth", u"333"},
          {u"CropHeight", u"444"}}},
        {u"ColorSource", {{u"Color", u"65280"}, {u"Duration", u"1200"}}},
    });
    Qiv::RenderJob job;
    ExpectSameBothWays(distinct, true, &job);
    // The fixture reaches the fields it means to.
    ASSERT_EQ(job.mainSources.size(), 4u);
    const Qiv::PicturePlacement& first = job.mainSources[0].placement;
    EXPECT_EQ(std::vector<int>({first.resizeType, first.cropScale, first.aspectX, first.aspectY,
                                first.subpictureTrack, first.fontSize, first.alpha, first.contourWidth}),
              std::vector<int>({2, 37, 16, 9, 4, 31, 200, 5}));
    EXPECT_EQ(std::vector<bool>({first.bold, first.italic, first.underline, first.strikeout, first.top,
                                 first.contour, first.stabilize}),
              std::vector<bool>({true, false, true, false, true, false, true}));
    EXPECT_EQ(first.fontColor, 0xFFFF0000u);
    EXPECT_EQ(first.contourColor, 0xFF00FF00u);
    EXPECT_EQ(first.stabilizeZoom, 1.5);
    EXPECT_EQ(first.stabilizeLevel, 0.25);
    const Qiv::PicturePlacement& second = job.mainSources[1].placement;
    EXPECT_EQ(std::vector<bool>({second.bold, second.italic, second.underline, second.strikeout, second.top,
                                 second.contour}),
              std::vector<bool>({false, true, false, true, false, true}));
    EXPECT_EQ(job.mainSources[1].crossFadeMs, 700);
    const Qiv::PicturePlacement& picture = job.mainSources[2].placement;
    EXPECT_EQ(std::vector<int>({picture.cropLeft, picture.cropTop, picture.cropWidth, picture.cropHeight}),
              std::vector<int>({11, 22, 333, 444}));
    EXPECT_EQ(job.video.frameRate, 29.97);

    struct Case
    {
        const char* name;
        // The values of a source's attributes and of its style's, in the order of their names.
        std::vector<std::u16string> video;
        std::vector<std::u16string> style;
    };
    const std::vector<Case> cases = {
        // The file path's end reads as the start of a later attribute.
        {"at the bounds",
         {u"/m/a SPTrack=", u"1000", u"-1", u"0", u"0", u"100", u"2", u"100", u"1048576", u"-1", u"1000",
          u"1"},
         {u"x", u"4096", u"-1", u"1", u"1", u"1", u"1", u"1", u"255", u"1", u"64", u"0"}},
        {"past the bounds",
         {u"/m/a.mp4", u"1001", u"-2", u"-1", u"-5", u"0.01", u"3", u"101", u"1048577", u"-2", u"1001", u"2"},
         {u"x", u"4097", u"4294967296", u"-1", u"2", u"3", u"4", u"5", u"256", u"-1", u"65", u"-1"}},
        {"numbers in other forms",
         {u"/m/a.mp4", u" 7 ", u"+3", u"-0", u"1e3", u"0x10", u"00002", u"2.9", u"9223372036854775808",
          u"-9223372036854775809", u"12345678901234567890", u"\t1\n"},
         {u"\u00e9", u"-", u"--1", u"1-", u"1 2", u"+", u"0.0", u"-0.5", u"1e2", u"0x7F",
          u"000000000000000000064", u"9007199254740993"}},
        {"no numbers",
         {u"/m/a b&c <d> \"e\" \u00e9 SPTrack=", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j",
          u"k"},
         {u"\u4e2d &amp; \"", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node source{u"VideoSource", {}, {{u"SubPictureSetting", {}, {}}}};
        for (size_t i = 0; i < kVideoNames.size(); ++i) {
            source.attributes.push_back({kVideoNames[i], c.video[i]});
        }
        for (size_t i = 0; i < kStyleNames.size(); ++i) {
            source.children[0].attributes.push_back({kStyleNames[i], c.style[i]});
        }
        ExpectSameBothWays(Job({source}), true);
    }

    // Absent and empty: the fields' defaults, and an empty file path refused the same way.
    ExpectSameBothWays(
        Job({{u"VideoSource", {{u"FilePath", u"/m/a.mp4"}}, {{u"SubPictureSetting", {}, {}}}}}), true);
    Node empty{
        u"VideoSource", AllSetTo(kVideoNames, u""), {{u"SubPictureSetting", AllSetTo(kStyleNames, u""), {}}}};
    ExpectSameBothWays(Job({empty}), false);
    empty.attributes[0].second = u"/m/a.mp4";
    ExpectSameBothWays(Job({empty}), true);
}

// A value naming a character no XML document holds makes the text ill-formed wherever it stands
// in the text; beside it, characters the text writes as references still read as in the text.
TEST(RenderJobTest, ATreeWhoseTextIsIllFormedFailsAsItsText)
{
    for (size_t pad = 0; pad < 17; ++pad) {
        SCOPED_TRACE(pad);
        const std::u16string before(pad, u'p');
        ExpectSameBothWays(Job({{u"VideoSource", {{u"FilePath", before + u"\x1b.mp4"}}, {}}}), false);
        ExpectSameBothWays(Job({{u"VideoSource", {{u"FilePath", before + u"\t&\u00e9.mp4"}}, {}}}), true);
    }
}

// A text naming, by a reference, a character no XML document holds is read as that text, though
// the tree it was given with holds no such character: the tree is read only for the text it gives.
TEST(RenderJobTest, ATextReferringToNoXmlCharacterIsReadAsItself)
{
    for (const char* reference : {"&#x1B;", "&#1;", "&#xFFFE;", "&#xD800;", "&#x110000;"}) {
        for (size_t pad = 0; pad < 17; ++pad) {
            SCOPED_TRACE(std::string(reference) + " after " + std::to_string(pad));
            MsXml::MarkupTree tree;
            Build(tree, nullptr,
                  Job({{u"VideoSource", {{u"FilePath", std::u16string(pad, u'p') + u"@.mp4"}}, {}}}));
            std::string markup = tree.DocumentMarkup();
            markup.replace(markup.find('@'), 1, reference);
            const std::u16string text = Platform::Utf8ToUtf16(markup);
            Qiv::RenderJob job;
            std::u16string textError;
            std::u16string treeError;
            EXPECT_FALSE(Qiv::ReadRenderJob(text, job, textError));
            EXPECT_FALSE(Qiv::ReadRenderJob(tree, text, job, treeError));
            EXPECT_EQ(treeError, textError);
        }
    }
}
