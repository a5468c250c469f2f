// The extended list item view on a private X display: the chapter row, the preset tile and a
// selected category row against golden pictures (Tahoma, a small tolerance; ORBELLE_UPDATE_GOLDEN=1
// writes them anew), and renaming driven by xdotool as a user does it: a click on an unselected
// caption only selects, a second click edits 640 ms later, Enter stores, Escape drops and gives
// the focus back to the list.

#include "ViewFixtures.h"

#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kShots[] = {"chapter-row", "preset-tile", "category-row"};

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> ClickAt(MubContainer* container, TPoint p)
{
    const TPoint s = container->ClientToScreen(p);
    return {"mousemove", std::to_string(s.x), std::to_string(s.y), "click", "1"};
}

void Shot(MubContainer* container, const std::string& file)
{
    container->Repaint();
    ASSERT_NE(container->GetCache(), nullptr);
    TPngImage png;
    png.Assign(container->GetCache());
    png.SaveToFile(UnicodeString(file.c_str()));
}

// A picture of a blue left half, a red right half and a white band in the middle.
void Picture(ExtendedListItem* item, int w, int h)
{
    auto* c = new MubBitmapContainer;
    TBitmap* b = c->GetBitmap();
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(TColor(0xC04000));
    b->Canvas()->FillRect(TRect(0, 0, w / 2, h));
    b->Canvas()->Brush()->SetColor(TColor(0x2020E0));
    b->Canvas()->FillRect(TRect(w / 2, 0, w, h));
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect(0, h / 2 - 2, w, h / 2 + 2));
    item->SetGraphicContainer(c);
    c->Release();
}

// A container with its own view, item view and items on the form; the form goes first.
struct List
{
    List(TForm* form, MubView* view, const TRect& bounds, const std::vector<const char16_t*>& captions)
        : collection(nullptr)
    {
        collection.SetAllowItemsDestroying(true);
        for (const char16_t* c : captions) {
            collection.Add(new ExtendedListItem(c));
        }
        container = new MubContainer(form);
        container->SetParent(form);
        container->SetBoundsRect(bounds);
        container->Font()->SetName(u"Tahoma");
        view->SetAllowSoftScroll(false);
        container->SetView(view);
        container->SetItemView(&itemView);
        container->SetCollection(&collection);
        itemView.SetSkinData(&skin);
        itemView.SetSkinDataName(u"none");
    }
    ExtendedListItem* Item(int i) { return static_cast<ExtendedListItem*>(collection.GetItem(i)); }

    MubStandardListCollection collection;
    TspSkinData skin{nullptr};
    ExtendedListItemView itemView{nullptr};
    MubContainer* container = nullptr;
};

} // namespace

TEST(ChildProcess, ExtendedListUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_EXTLIST_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of ExtendedListXvfbTest";
    }
    const std::string base(out);
    MubContainer::SetSharedAnimationClock(nullptr);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 860, 520);

    // The chapter list: rows 96 high, framed light-grey rows with 138 by 78 thumbnails.
    MubStackView chapterView(nullptr);
    chapterView.SetItemHeight(96);
    List chapters(form.get(), &chapterView, TRect(0, 0, 420, 300),
                  {u"Holiday at the sea", u"Birthday", u"Garden"});
    ExtendedListItemView& chapterItems = chapters.itemView;
    chapterItems.SetLayout(lThumbText);
    chapterItems.SetThumbAlignment(taThumbLeft);
    chapterItems.SetThumbnailWidth(138);
    chapterItems.SetThumbnailHeight(78);
    chapterItems.SetThumbnailFrame(true);
    chapterItems.SetStyle(elsLightGray);
    for (int i = 0; i < 3; ++i) {
        Picture(chapters.Item(i), 160, 90);
    }

    // The preset grid: 160 by 90 thumbnails above the caption, cropped.
    MubWrappedLineView presetView(nullptr);
    presetView.SetItemWidth(180);
    presetView.SetItemHeight(130);
    List presets(form.get(), &presetView, TRect(430, 0, 830, 300), {u"Classic", u"Modern frame"});
    presets.itemView.SetLayout(lThumbText);
    presets.itemView.SetThumbAlignment(taThumbTop);
    presets.itemView.SetThumbnailWidth(160);
    presets.itemView.SetThumbnailHeight(90);
    presets.itemView.CropThumbnails = true;
    Picture(presets.Item(0), 400, 100);
    Picture(presets.Item(1), 100, 100);

    // The transition categories: small icons beside the captions, the second row selected.
    MubStackView categoryView(nullptr);
    categoryView.SetItemHeight(24);
    MubColumns* columns = categoryView.GetColumns();
    columns->SetAllowColumnsDestroying(true);
    auto* name = new MubColumn(u"Name");
    name->SetWidth(200);
    columns->Add(name);
    categoryView.SetUseColumns(true);
    List categories(form.get(), &categoryView, TRect(0, 310, 420, 410), {u"Wipes", u"Fades", u"Zooms"});
    TImageList icons(nullptr);
    icons.SetSize(16, 16);
    for (TColor colour : {TColor(0x0000FF), TColor(0x00A000), TColor(0xFF0000), TColor(0x00A0FF)}) {
        TBitmap b(16, 16);
        b.Canvas()->Brush()->SetColor(colour);
        b.Canvas()->FillRect(TRect(0, 0, 16, 16));
        icons.Add(&b, nullptr);
    }
    categories.itemView.SetSmallImages(&icons);
    categories.itemView.SetLayout(lColumns);
    categories.itemView.SetThumbAlignment(taThumbLeft);
    for (int i = 0; i < 3; ++i) {
        categories.Item(i)->SetImageIndex(i == 1 ? 3 : i);
    }
    categoryView.GetSelectedItems()->Select(1);

    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        return chapters.container->GetCache() && presets.container->GetCache() &&
               categories.container->GetCache();
    }));
    Shot(chapters.container, base + "-chapter-row.png");
    Shot(presets.container, base + "-preset-tile.png");
    Shot(categories.container, base + "-category-row.png");
    categories.itemView.SetSmallImages(nullptr);

    // Renaming a chapter as a user does.
    chapterItems.SetReadOnly(false);
    int edited = 0;
    chapterItems.OnCaptionEdited = [&](TObject*, ExtendedListItem*) { ++edited; };
    chapterView.GetSelectedItems()->Select(0);
    SetForegroundWindow(form->Handle());
    chapters.container->SetFocus();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return chapters.container->Focused(); }));
    const TRect caption = chapterItems.GetCaptionRect(chapters.Item(1));
    const int y = (caption.top + caption.bottom) / 2;
    // The first click selects the item; no edit follows.
    ASSERT_TRUE(Drive(ClickAt(chapters.container, TPoint(caption.left + 10, y)),
                      [&] { return chapterView.GetSelectedItems()->IsSelected(1); }));
    // Once the release is in too, the click has left the click-edit timer stopped (its 640 ms are
    // counted by the animation thread, so waiting for them proves nothing on a busy machine).
    ASSERT_TRUE(TestSupport::PumpUntil(TestSupport::MouseButtonsUp));
    EXPECT_NE(chapterItems.GetClickEditTimer()->GetState(), asPlaying) << "the first click starts an edit";
    EXPECT_FALSE(TestSupport::PumpUntil([&] { return chapterItems.IsEditing(); }, 1200));
    // The second click, away from the first so that the two make no double click, edits after
    // the 640 ms of the click-edit timer.
    const auto second = std::chrono::steady_clock::now();
    ASSERT_TRUE(Drive(ClickAt(chapters.container, TPoint(caption.left + 40, y)),
                      [&] { return chapterItems.IsEditing(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - second, std::chrono::milliseconds(600));
    TspSkinEdit* editor = chapterItems.GetCaptionEditor();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editor->Focused(); }));
    ASSERT_TRUE(Drive({"type", "--delay", "20", "Beach"}, [&] { return editor->Text() == u"Beach"; }))
        << editor->Text();
    ASSERT_TRUE(Drive({"key", "Return"}, [&] { return !chapterItems.IsEditing(); }));
    EXPECT_EQ(chapters.Item(1)->GetCaption(), UnicodeString(u"Beach"));
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return chapters.container->Focused(); }));

    // Escape drops the text and gives the focus back to the list.
    ASSERT_TRUE(chapterItems.EditCaption());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editor->Focused(); }));
    ASSERT_TRUE(Drive({"type", "--delay", "20", "Gone"}, [&] { return editor->Text() == u"Gone"; }));
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !chapterItems.IsEditing(); }));
    EXPECT_EQ(chapters.Item(1)->GetCaption(), UnicodeString(u"Beach"));
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return chapters.container->Focused(); }));
    form.reset();
}

namespace {

// Every channel of every pixel within tolerance of the golden picture's.
void ExpectGolden(const std::string& shot, const std::string& name)
{
    const std::string golden =
        std::string(ORBELLE_SOURCE_DIR) + "/widgets/itemview/tests/golden/" + name + ".png";
    const char* update = std::getenv("ORBELLE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        TPicture picture;
        picture.LoadFromFile(UnicodeString(shot.c_str()));
        picture.SaveToFile(UnicodeString(golden.c_str()));
        return;
    }
    TPicture got, expected;
    got.LoadFromFile(UnicodeString(shot.c_str()));
    ASSERT_NO_THROW(expected.LoadFromFile(UnicodeString(golden.c_str()))) << "no golden picture " << golden;
    ASSERT_EQ(got.Width(), expected.Width()) << name;
    ASSERT_EQ(got.Height(), expected.Height()) << name;
    TBitmap a(got.Width(), got.Height()), b(got.Width(), got.Height());
    a.Canvas()->Draw(0, 0, got.Graphic());
    b.Canvas()->Draw(0, 0, expected.Graphic());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = static_cast<uint32_t>(a.Canvas()->Pixels(x, y));
            const uint32_t q = static_cast<uint32_t>(b.Canvas()->Pixels(x, y));
            for (int shift : {0, 8, 16}) {
                const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                if (d > 8 || d < -8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_LE(differing, 20) << name << " differs from " << golden;
}

} // namespace

TEST(ExtendedListXvfbTest, GoldenArrangementsAndRenamingUnderRealInput)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    TestSupport::ScratchFolder scratch("extlist");
    const std::string base = scratch.File("shot");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ExtendedListUnderRealInput",
                                          {"ORBELLE_EXTLIST_CHILD=" + base}, "1024x768x24", 90),
              0);
    for (const char* name : kShots) {
        const std::string png = base + "-" + name + ".png";
        if (access(png.c_str(), R_OK) != 0) {
            ADD_FAILURE() << "no screenshot " << png;
            continue;
        }
        ExpectGolden(png, std::string("extlist-") + name);
        TestSupport::KeepArtifact(png, std::string("extlist-") + name + ".png");
    }
}
