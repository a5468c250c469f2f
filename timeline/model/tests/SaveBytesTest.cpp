// Saving a project writes its text without building the DOM: the file must hold exactly the bytes
// the DOM saves for the same project written into a DOM document.

#include "ModelTestSupport.h"
#include "RichProject.h"

#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/Marker.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComBstr.h"
#include "platform/testing/ScratchFolder.h"

#include <fstream>
#include <iterator>
#include <limits>

namespace {

using namespace ModelTest;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveBytesTest : public ModelFixture
{
protected:
    // The project written into a DOM document, which saves itself.
    std::string SavedThroughDom(TimeLine& project)
    {
        XML::XMLDocumentWrapper document;
        XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
        EXPECT_TRUE(project.WriteVersion(root));
        const std::string path = folder.File("dom.ctp");
        EXPECT_TRUE(document.Save(UnicodeString(path).c_str()));
        return FileBytes(path);
    }

    std::string Saved(TimeLine& project)
    {
        const std::string path = folder.File("text.ctp");
        EXPECT_TRUE(project.SaveToFile(UnicodeString(path).c_str()));
        return FileBytes(path);
    }

    void ExpectSavedAsTheDomSaves(TimeLine& project)
    {
        std::string expected = SavedThroughDom(project);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Saved(project), expected);
    }

    TestSupport::ScratchFolder folder;
};

// The rich project (every object class, both formats, the values its XML changes), its copies,
// the project reloaded from the saved file, and an empty project.
TEST_F(SaveBytesTest, RichProjectSavesAsTheDomSavesIt)
{
    TimeLine project;
    ASSERT_TRUE(project.ReadXML(Parse(kProject)));
    AddAwkwardValues(project);
    ASSERT_FALSE(HasFatalFailure());
    ExpectSavedAsTheDomSaves(project);

    std::unique_ptr<TimeLine> throughXml(project.CloneThroughXML());
    ASSERT_NE(throughXml, nullptr);
    ExpectSavedAsTheDomSaves(*throughXml);

    TimeLine reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(UnicodeString(folder.File("text.ctp")).c_str()));
    ExpectSavedAsTheDomSaves(reloaded);

    TimeLine empty;
    ExpectSavedAsTheDomSaves(empty);
    EXPECT_NE(Saved(empty).find("<Objects/>"), std::string::npos);
}

// Texts with every character that needs escaping or is not kept as it is, in the places a
// user's texts go: marker captions, file names and effect properties.
TEST_F(SaveBytesTest, TextsAreEscapedAsTheDomEscapesThem)
{
    const std::u16string texts[] = {
        u"",
        u"<b>\"quoted\" & 'single'</b>",
        u"tab\tline\nfeed\rreturn\r\n",
        u"]]> %pe; &#38; &amp;",
        u"/home/user/Vid\u00e9os/\u4e2d\u6587 \U0001F3AC.mp4",
        u"\uFFFD\uFFFE\uFFFF",
        u"ends \uFFFF",
        std::u16string(u"lone \xD800 and \xDC00", 15),
        std::u16string(u"cut\0after", 9),
        u"\x01\x1f\x7f controls",
    };
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(text));
        TimeLine project;
        project.GetMarkers()->Add()->SetCaption(UnicodeString(text));
        auto* clip = new SourceLineObject(VideoSource::FromValues(UnicodeString(text), 0, 1000), true);
        project.GetSourceLine()->AddObject(clip);
        const Com::Variant value = Com::Variant::FromText(text);
        ASSERT_TRUE(clip->GetVideoEffects().Add()->SetProperty(u"text", value));
        ExpectSavedAsTheDomSaves(project);
    }
}

// Numbers of every kind: reals without a plain short text, the extremes, negative zero, the
// non-finite ones and integers, as clip times and as typed effect properties.
TEST_F(SaveBytesTest, NumbersAreWrittenAsTheDomWritesThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double reals[] = {
        0.0,     -0.0,   0.1,     1.0 / 3, 1e6, 1e21, 1e300,
        -1e-300, 5e-324, 2000.25, -17.5,   inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    TimeLine project;
    Effect* effect = nullptr;
    for (double real : reals) {
        auto* clip = new SourceLineObject(VideoSource::FromValues(u"clip.mp4", real, real), true);
        clip->SetEndRaw(real, false);
        project.GetSourceLine()->AddObject(clip);
        if (!effect) {
            effect = clip->GetVideoEffects().Add();
        }
    }
    ASSERT_NE(effect, nullptr);
    int index = 0;
    auto add = [&](VARIANT value) {
        std::u16string name = u"p" + Platform::Utf8ToUtf16(std::to_string(index++));
        ASSERT_TRUE(effect->SetProperty(name.c_str(), value));
    };
    VARIANT v;
    VariantInit(&v);
    for (double real : reals) {
        v.vt = VT_R8;
        v.dblVal = real;
        add(v);
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(real);
        add(v);
    }
    const int ints[] = {0, -1, 2147483647, -2147483647 - 1};
    for (int i : ints) {
        v.vt = VT_I4;
        v.lVal = i;
        add(v);
    }
    ExpectSavedAsTheDomSaves(project);
}

// A save that cannot be written fails as the DOM's does and leaves the old file as it was.
TEST_F(SaveBytesTest, FailedSavesKeepTheOldFile)
{
    TimeLine project;
    ASSERT_TRUE(project.ReadXML(Parse(kProject)));
    const std::string path = folder.File("kept.ctp");
    ASSERT_TRUE(project.SaveToFile(UnicodeString(path).c_str()));
    const std::string before = FileBytes(path);
    const std::string locations[] = {"", "http://example.org/x.ctp", folder.File("missing/x.ctp")};
    for (const std::string& location : locations) {
        EXPECT_FALSE(project.SaveToFile(UnicodeString(location).c_str())) << location;
    }
    EXPECT_FALSE(project.SaveToFile(nullptr));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(project.SaveToFile(UnicodeString("file://" + path).c_str()));
    EXPECT_EQ(FileBytes(path), before);
}

} // namespace
