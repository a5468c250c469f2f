// Saving a project writes its text without building the DOM: the file must hold exactly the bytes
// the DOM saves for the same project written into a DOM document.

#include "ModelTestSupport.h"
#include "RichProject.h"

#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/Marker.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/VideoSource.h"

#include "timeline/model/ElementWriter.h"

#include "platform/com/ComBstr.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinKeptThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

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

Platform::KeptThread* Helper()
{
    static Platform::KeptThread* const helper = Platform::KeptThread::Start();
    return helper;
}

// A line of clips written half on a helper thread (one short of the length that is halved, that
// length, one more, and a long odd one) holds the bytes the DOM writes for it, escaped names and
// effects included.
TEST_F(SaveBytesTest, LongLinesWrittenHalfOnAHelperSaveAsTheDomSavesThem)
{
    ASSERT_NE(Helper(), nullptr);
    for (const int count : {63, 64, 65, 301}) {
        SCOPED_TRACE(count);
        TimeLine project;
        for (int i = 0; i < count; ++i) {
            const std::u16string name =
                u"/media/clip " + Platform::Utf8ToUtf16(std::to_string(i + 1)) + u" <&\"\u00e9>.mp4";
            auto* clip = new SourceLineObject(
                VideoSource::FromValues(UnicodeString(name), 1000.0 + i, 3000.0 + 2 * i), true);
            clip->Shift(2000.5 * i, true);
            project.GetSourceLine()->AddObject(clip);
            if (i % 7 == 3) {
                ASSERT_TRUE(
                    clip->GetVideoEffects().Add()->SetProperty(u"text", Com::Variant::FromText(name)));
            }
        }
        const std::string expected = SavedThroughDom(project);
        MsXml::MarkupTree tree;
        ASSERT_TRUE(project.WriteVersion(ElementWriter(&tree, tree.AppendRoot(u"TimeLine"), Helper())));
        EXPECT_EQ(tree.Text(), expected);
    }
}

// A long list's elements come out in order, with the second half written on the helper; a list
// one short of the halved length, and any list of a writer without a helper, is written whole on
// the calling thread, and so is a long one whose helper is still busy when the first half is done.
TEST(ElementWriterTest, LongListsAreWrittenHalfOnTheHelper)
{
    ASSERT_NE(Helper(), nullptr);
    struct Case
    {
        size_t count;
        bool helper;
        bool busy; // the helper runs another job until the list is written
        size_t onHelper;
    } cases[] = {{63, true, false, 0},
                 {64, true, false, 32},
                 {65, true, false, 33},
                 {200, false, false, 0},
                 {200, true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A busy helper is let go after a while in any case, so that a list that waits for it
        // fails instead of hanging.
        std::promise<void> release;
        std::promise<void> written;
        bool released = false;
        std::thread releaser;
        if (c.busy) {
            Helper()->Post([done = release.get_future().share()] { done.wait(); });
            releaser = std::thread([&, done = written.get_future()] {
                if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
                    released = true;
                    release.set_value();
                }
            });
        }
        const auto here = std::this_thread::get_id();
        std::vector<std::thread::id> writers(c.count);
        std::atomic<bool> helperBegan{false};
        auto write = [&](MsXml::MarkupTree& tree, Platform::KeptThread* helper) {
            ElementWriter(&tree, tree.AppendRoot(u"Objects"), helper)
                .AppendEach(u"Object", c.count, [&](size_t i, ElementWriter& element) {
                    writers[i] = std::this_thread::get_id();
                    if (std::this_thread::get_id() != here) {
                        helperBegan.store(true);
                    }
                    // A free helper is given the time to take its half, however busy the machine.
                    if (i == 0 && helper && c.onHelper > 0) {
                        TestSupport::WaitFor([&] { return helperBegan.load(); });
                    }
                    element.SetAttributeValue(u"index", static_cast<int>(i + 1));
                    element.AppendNode(u"Source").SetAttributeValue(u"name", i % 2 ? u"odd" : u"even");
                });
        };
        MsXml::MarkupTree alone;
        write(alone, nullptr);
        MsXml::MarkupTree halved;
        write(halved, c.helper ? Helper() : nullptr);
        if (c.busy) {
            written.set_value();
            releaser.join();
            EXPECT_FALSE(released) << "the list waited for its busy helper";
            if (!released) {
                release.set_value();
            }
        }
        EXPECT_EQ(halved.Text(), alone.Text());
        EXPECT_EQ(static_cast<size_t>(std::count_if(writers.begin(), writers.end(),
                                                    [&](std::thread::id id) { return id != here; })),
                  c.onHelper);
        EXPECT_TRUE(std::all_of(writers.end() - static_cast<ptrdiff_t>(c.onHelper), writers.end(),
                                [&](std::thread::id id) { return id != here; }));
    }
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
