// The file list's skinned rows as the user sees them: each row a framed panel in the skin's
// colours with the bold file name, its folders given way to "..." when the name is too wide, over
// the record's lines; the list's own drawing without skin data; rows moved by the skinned scroll
// bar. The list is drawn through its window DC into bitmaps compared with the same texts drawn
// by the canvas alone, and kept in the artefact folder.

#include "cutlane/TFileCollectionFrame.h"
#include "cutlane/TImportVideoForm.h"
#include "foundation/ImageHelpers.h"
#include "foundation/TSkinData.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class FileCollectionFramePaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        skin = std::make_unique<TSkinData>(nullptr);
        SkinData = skin.get();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 320, 400);
        frame = new TFileCollectionFrame(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        form->Show();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return form->Visible(); }, 30000));
    }
    void TearDown() override
    {
        form.reset();
        SkinData = nullptr;
        skin.reset();
    }

    TListItem* AddRow(const UnicodeString& caption, std::vector<UnicodeString> lines)
    {
        auto* info = new VideoFileInfo;
        info->Name = caption;
        for (const UnicodeString& line : lines) {
            info->Lines->Add(line);
        }
        TListItem* item = frame->lvFiles->Items()->Add();
        item->SetCaption(caption);
        item->SetData(info);
        return item;
    }

    // The list's rows as they are on the screen now.
    std::unique_ptr<TBitmap> Shot()
    {
        Application->ProcessMessages();
        TListView* list = frame->lvFiles;
        auto picture = std::make_unique<TBitmap>(list->ClientWidth(), list->ClientHeight());
        HDC dc = GetDC(list->Handle());
        EXPECT_NE(dc, nullptr);
        BitBlt(picture->Canvas()->Handle(), 0, 0, list->ClientWidth(), list->ClientHeight(), dc, 0, 0,
               SRCCOPY);
        ReleaseDC(list->Handle(), dc);
        return picture;
    }

    void Keep(TBitmap* picture, const std::string& name)
    {
        TestSupport::ScratchFolder scratch("filelist-shot");
        const std::string file = (scratch.Path() / name).string();
        TPngImage png;
        png.Assign(picture);
        png.SaveToFile(UnicodeString(file));
        TestSupport::KeepArtifact(file, name);
    }

    TColor Background() const
    {
        return REZOVUZI::ColorChannelsChange(skin->GlobalSkinData->SkinColors().cWindow, -10);
    }
    TColor FrameColor() const
    {
        return REZOVUZI::ColorChannelsChange(skin->GlobalSkinData->SkinColors().cBtnShadow, 20);
    }

    // The panel of a row: its bounds less 2 pixels at the sides and 3 at the bottom.
    static TRect Panel(TListItem* item)
    {
        TRect r = item->DisplayRect(drBounds);
        return TRect(r.left + 2, r.top, r.right - 2, r.bottom - 3);
    }

    // The row's texts drawn by the canvas alone on the panel's colour, as the row should show them.
    std::unique_ptr<TBitmap> Expected(TListItem* item, const UnicodeString& caption,
                                      const std::vector<UnicodeString>& lines)
    {
        TListView* list = frame->lvFiles;
        auto picture = std::make_unique<TBitmap>(list->ClientWidth(), list->ClientHeight());
        TCanvas* c = picture->Canvas();
        const TRect panel = Panel(item);
        c->Brush()->SetColor(Background());
        c->FillRect(panel);
        c->Brush()->SetStyle(bsClear);
        c->Font()->Assign(list->Font());
        c->Font()->SetStyle(TFontStyles() << fsBold);
        TRect text(panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4);
        c->TextRect(text, text.left, text.top, caption);
        text.top += c->TextHeight(caption);
        c->Font()->SetStyle(TFontStyles());
        for (const UnicodeString& line : lines) {
            c->TextRect(text, text.left, text.top, line);
            text.top += c->TextHeight(line);
        }
        return picture;
    }

    // Points inside the row's text area where the two pictures differ.
    static int Differences(TBitmap* a, TBitmap* b, const TRect& panel)
    {
        int differ = 0;
        for (int y = panel.top + 1; y < panel.bottom - 1; ++y) {
            for (int x = panel.left + 1; x < panel.right - 1; ++x) {
                differ += a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y) ? 1 : 0;
            }
        }
        return differ;
    }

    std::unique_ptr<TSkinData> skin;
    std::unique_ptr<TForm> form;
    TFileCollectionFrame* frame = nullptr;
};

} // namespace

TEST_F(FileCollectionFramePaintTest, SkinnedRowsAreFramedPanelsWithTheNameOverItsLines)
{
    ASSERT_NE(frame->SkinFrame->SkinData(), nullptr);
    const std::vector<UnicodeString> lines = {u"MPEG-4 Video, 1280x720, 25 fps",
                                              u"MP2, 48000 Hz, 2 channels"};
    TListItem* row = AddRow(u"/media/clips/a.mkv", lines);
    TListItem* bare = AddRow(u"/media/clips/b.mkv", {});
    std::unique_ptr<TBitmap> shot = Shot();
    Keep(shot.get(), "file-list-skinned-rows.png");

    // Every row is at least as high as the empty pictures make it.
    EXPECT_GE(row->DisplayRect(drBounds).Height(), 50);
    for (TListItem* item : {row, bare}) {
        const TRect panel = Panel(item);
        const int middle = (panel.top + panel.bottom) / 2;
        TCanvas* c = shot->Canvas();
        // The frame on all four sides, the panel's colour inside it, the list's colour around it.
        EXPECT_EQ(c->Pixels(panel.left, middle), FrameColor());
        EXPECT_EQ(c->Pixels(panel.right - 1, middle), FrameColor());
        EXPECT_EQ(c->Pixels(panel.left + 20, panel.top), FrameColor());
        EXPECT_EQ(c->Pixels(panel.left + 20, panel.bottom - 1), FrameColor());
        EXPECT_EQ(c->Pixels(panel.right - 3, middle), Background());
        EXPECT_EQ(c->Pixels(panel.left - 1, middle), frame->lvFiles->Color());
        EXPECT_EQ(c->Pixels(panel.left + 20, panel.bottom + 1), frame->lvFiles->Color());
    }
    // The texts are where the canvas alone puts them: the bold name, then each line below.
    EXPECT_EQ(Differences(shot.get(), Expected(row, row->Caption(), lines).get(), Panel(row)), 0);
    EXPECT_EQ(Differences(shot.get(), Expected(bare, bare->Caption(), {}).get(), Panel(bare)), 0);
    // The bold name differs from the same name drawn without style.
    std::unique_ptr<TBitmap> plain = Expected(row, UnicodeString(), {});
    plain->Canvas()->Font()->Assign(frame->lvFiles->Font());
    plain->Canvas()->Brush()->SetStyle(bsClear);
    plain->Canvas()->TextOut(Panel(row).left + 4, Panel(row).top + 4, row->Caption());
    EXPECT_GT(Differences(shot.get(), plain.get(), Panel(row)), 0);
}

TEST_F(FileCollectionFramePaintTest, ALongPathGivesItsFoldersWayToAnEllipsis)
{
    const UnicodeString path =
        u"/home/user/Videos/holidays/two thousand and twenty six/the long summer/day one/beach.mkv";
    const std::vector<UnicodeString> lines = {u"MPEG-4 Video, 96x72, 25 fps"};
    TListItem* row = AddRow(path, lines);
    std::unique_ptr<TBitmap> shot = Shot();
    Keep(shot.get(), "file-list-long-path.png");

    const TRect panel = Panel(row);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(frame->lvFiles->Font());
    measure.Canvas()->Font()->SetStyle(TFontStyles() << fsBold);
    const int width = panel.Width() - 8;
    ASSERT_GT(measure.Canvas()->TextWidth(path), width) << "the path must be too wide for the row";
    const UnicodeString shown = MinimizeName(path, measure.Canvas(), width);
    EXPECT_EQ(shown.SubString(1, 4), u".../");
    EXPECT_EQ(shown.SubString(shown.Length() - 8, 9), u"beach.mkv");
    EXPECT_LE(measure.Canvas()->TextWidth(shown), width);
    // The row shows the shortened name, not the cut-off whole path.
    EXPECT_EQ(Differences(shot.get(), Expected(row, shown, lines).get(), panel), 0);
    EXPECT_GT(Differences(shot.get(), Expected(row, path, lines).get(), panel), 0);
    // The caption itself stays whole: the rows are found by it.
    EXPECT_EQ(row->Caption(), path);
}

// Folders give way from the front, one at a time, until the rest fits; the name stays whole and
// a bare name is left as it is.
TEST_F(FileCollectionFramePaintTest, MinimizeNameDropsLeadingFoldersOnly)
{
    TBitmap measure;
    TCanvas* canvas = measure.Canvas();
    const UnicodeString path = u"/media/clips/summer/beach.mkv";
    struct Case
    {
        UnicodeString name;
        UnicodeString fitting; // the text whose width is the limit
        UnicodeString shown;
    } cases[] = {
        {path, path, path},
        {path, u".../clips/summer/beach.mkv", u".../clips/summer/beach.mkv"},
        {path, u".../summer/beach.mkv", u".../summer/beach.mkv"},
        {path, u".../beach.mkv", u".../beach.mkv"},
        {path, u"beach", u".../beach.mkv"},
        {u"a very long bare file name.mkv", u"short", u"a very long bare file name.mkv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinimizeName(c.name, canvas, canvas->TextWidth(c.fitting)), c.shown) << c.fitting;
    }
}

TEST_F(FileCollectionFramePaintTest, WithoutSkinDataTheListDrawsItsOwnRows)
{
    TListItem* row = AddRow(u"/media/clips/a.mkv", {u"MPEG-4 Video, 96x72, 25 fps"});
    frame->SkinFrame->SetSkinData(nullptr);
    std::unique_ptr<TBitmap> shot = Shot();
    Keep(shot.get(), "file-list-unskinned.png");
    const TRect panel = Panel(row);
    const int middle = (panel.top + panel.bottom) / 2;
    EXPECT_NE(shot->Canvas()->Pixels(panel.left, middle), FrameColor());
    EXPECT_NE(shot->Canvas()->Pixels(panel.right - 3, middle), Background());
    // Skinned again, the panels come back.
    frame->SkinFrame->SetSkinData(skin->GlobalSkinData);
    frame->lvFiles->Invalidate();
    shot = Shot();
    EXPECT_EQ(shot->Canvas()->Pixels(panel.left, middle), FrameColor());
}

TEST_F(FileCollectionFramePaintTest, TheSkinnedScrollBarMovesTheRows)
{
    std::vector<TListItem*> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back(
            AddRow(u"/media/clips/clip" + IntToStr(100 + i) + u".mkv", {u"MPEG-4 Video, 96x72, 25 fps"}));
    }
    ASSERT_TRUE(frame->spFiles->SkinScrolling());
    ASSERT_GT(frame->sbFiles->UserMax(), 0);
    frame->sbFiles->SetPosition(10);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return frame->lvFiles->TopItem() == rows[10]; }, 30000));
    std::unique_ptr<TBitmap> shot = Shot();
    Keep(shot.get(), "file-list-scrolled.png");
    TListItem* top = rows[10];
    EXPECT_EQ(top->DisplayRect(drBounds).top, 0);
    EXPECT_EQ(Differences(shot.get(), Expected(top, top->Caption(), {u"MPEG-4 Video, 96x72, 25 fps"}).get(),
                          Panel(top)),
              0);
}

TEST_F(FileCollectionFramePaintTest, RowsAddedToAShownListArePainted)
{
    // The rows the list draws, around the frame's own drawing.
    std::vector<std::u16string> drawn;
    auto draw = frame->lvFiles->OnCustomDrawItem;
    frame->lvFiles->OnCustomDrawItem = [&](TCustomListView* s, TListItem* i, TCustomDrawState st, bool& d) {
        drawn.push_back(i->Caption().Std());
        draw(s, i, st, d);
    };
    AddRow(u"/media/clips/a.mkv", {});
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !drawn.empty(); }, 30000));
    // A row that comes while the list shows is drawn without anything else asking for a paint.
    AddRow(u"/media/clips/b.mkv", {});
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] { return std::find(drawn.begin(), drawn.end(), u"/media/clips/b.mkv") != drawn.end(); }, 30000));
}
