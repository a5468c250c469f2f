// The tab control painted with the suite's built-in skin: the row, the tabs at rest, under the
// mouse and selected, the close button at rest, under the mouse and pressed, and the page all
// come from the pictures the skin's "JEXTabControl" entry names. The pictures drawn are kept in
// the artefact folder.

#include "widgets/controls/Jextabcontrol.h"

#include "foundation/TSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TColor At(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16);
}

// Points where the painted control and the picture differ, comparing the destination rectangle
// in the control with the same-sized rectangle at the source's top left in the skin picture.
int Differences(const QImage& image, const TRect& dest, TBitmap* picture, const TRect& source)
{
    int differ = 0;
    for (int y = 0; y < dest.Height(); ++y) {
        for (int x = 0; x < dest.Width(); ++x) {
            if (At(image, dest.left + x, dest.top + y) !=
                picture->Canvas()->Pixels(source.left + x, source.top + y)) {
                ++differ;
            }
        }
    }
    return differ;
}

class TabControlSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(skin.GlobalSkinData, nullptr);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        tabs = new TJEXTabControl(form.get());
        tabs->SetParent(form.get());
        tabs->SetBounds(0, 0, 330, 120);
        for (const char16_t* caption : {u"Video", u"Audio", u"Subtitles", u"Chapters"}) {
            tabs->Tabs()->Add(caption);
        }
        tabs->ChangeSelectedTab(1);
        tabs->SetSkinDataName(u"JEXTabControl");
        tabs->SetSkinData(skin.GlobalSkinData);
        entry = tabs->TabSkin();
        ASSERT_NE(entry, nullptr) << "no tab control entry in the suite's skin";
        picture = skin.GlobalSkinData->Picture(entry->PictureIndex);
        ASSERT_NE(picture, nullptr);
    }
    void MouseAt(UINT message, const TPoint& p)
    {
        tabs->Perform(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON,
                      MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    // The left edge of a tab, which the skin draws unstretched: it tells which picture the tab
    // shows. The bottom line is left out: the line under the row covers it on unselected tabs.
    int TabEdgeDifferences(const QImage& image, int index, const TRect& source)
    {
        const TRect tab = tabs->GetTabRect(index);
        return Differences(image,
                           TRect(tab.left, tab.top, tab.left + entry->TabRectClient.left, tab.bottom - 1),
                           picture, source);
    }
    void Keep(const QImage& image, const std::string& name)
    {
        const std::string path = TestSupport::ArtifactFolder() + "/" + name + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    }

    TSkinData skin{nullptr};
    std::unique_ptr<TForm> form;
    TJEXTabControl* tabs = nullptr;
    TJEXTabControlSkinData* entry = nullptr;
    TBitmap* picture = nullptr;
};

} // namespace

TEST_F(TabControlSkin, TheEntryNamesPicturesForEveryPart)
{
    // Three distinct tab looks, three close-button looks, a row, a page and an insert mark.
    for (const TRect* r :
         {&entry->TabRect, &entry->ActiveTabRect, &entry->FocusTabRect, &entry->TabRectClient,
          &entry->TabsBackgroundRect, &entry->TabsBackgroundRectClient, &entry->ContentRect,
          &entry->ContentRectClient, &entry->CloseButtonRect, &entry->CloseButtonActiveRect,
          &entry->CloseButtonDownRect, &entry->InsertTabDeviderRect}) {
        EXPECT_FALSE(r->IsEmpty());
        EXPECT_LE(r->right, picture->Width());
        EXPECT_LE(r->bottom, picture->Height());
    }
    EXPECT_EQ(entry->ActiveTabRect.Height(), tabs->TabHeight());
    for (const TRect* r : {&entry->ActiveTabRect, &entry->FocusTabRect}) {
        EXPECT_EQ(r->Width(), entry->TabRect.Width());
        EXPECT_EQ(r->Height(), entry->TabRect.Height());
    }
    for (const TRect* r : {&entry->CloseButtonActiveRect, &entry->CloseButtonDownRect}) {
        EXPECT_EQ(r->Width(), entry->CloseButtonRect.Width());
        EXPECT_EQ(r->Height(), entry->CloseButtonRect.Height());
    }
    // The looks differ from each other where the tab's face is.
    const TPoint face(entry->TabRectClient.left - 2, entry->TabRect.Height() / 2);
    const TColor rest = picture->Canvas()->Pixels(entry->TabRect.left + face.x, entry->TabRect.top + face.y);
    const TColor hot =
        picture->Canvas()->Pixels(entry->ActiveTabRect.left + face.x, entry->ActiveTabRect.top + face.y);
    const TColor focus =
        picture->Canvas()->Pixels(entry->FocusTabRect.left + face.x, entry->FocusTabRect.top + face.y);
    EXPECT_NE(rest, hot);
    EXPECT_NE(rest, focus);
    EXPECT_NE(hot, focus);
    // The scroll buttons take the pack's button.
    EXPECT_GE(skin.GlobalSkinData->GetControlIndex(entry->ScrollButtonSkinName), 0);
}

TEST_F(TabControlSkin, TabsRowPageAndCloseButtonComeFromTheSkinPictures)
{
    const QImage image = tabs->ControlImage();
    ASSERT_FALSE(image.isNull());
    Keep(image, "tabcontrol-skinned");

    // Unselected tabs at rest, the selected tab in its focused look.
    EXPECT_EQ(TabEdgeDifferences(image, 0, entry->TabRect), 0);
    EXPECT_EQ(TabEdgeDifferences(image, 2, entry->TabRect), 0);
    EXPECT_EQ(TabEdgeDifferences(image, 1, entry->FocusTabRect), 0);
    // The close button of the selected tab is its picture, pixel for pixel.
    const TRect close = tabs->GetCloseButtonRect(1);
    EXPECT_EQ(close.Width(), entry->CloseButtonRect.Width());
    EXPECT_EQ(close.Height(), entry->CloseButtonRect.Height());
    EXPECT_EQ(Differences(image, close, picture, entry->CloseButtonRect), 0);
    // The row behind the tabs (in the free space before the first tab) and the page below them.
    const TRect& bg = entry->TabsBackgroundRect;
    EXPECT_EQ(At(image, 2, 8), picture->Canvas()->Pixels(bg.left + bg.Width() / 2, bg.top + 8));
    EXPECT_EQ(At(image, 2, tabs->TabHeight() - 1), entry->UnderTabsLineColor);
    const TRect& page = entry->ContentRect;
    const TColor pageFace =
        picture->Canvas()->Pixels(page.left + page.Width() / 2, page.top + page.Height() / 2);
    EXPECT_EQ(At(image, 160, 70), pageFace);
    EXPECT_EQ(At(image, 0, 70), picture->Canvas()->Pixels(page.left, page.top + page.Height() / 2));
    // The selected tab covers the line under the row and opens into the page.
    const TRect selected = tabs->GetTabRect(1);
    EXPECT_EQ(At(image, selected.left + entry->TabRectClient.left + 2, tabs->TabHeight() - 1), pageFace);
}

TEST_F(TabControlSkin, HotAndPressedLooksFollowTheMouse)
{
    // Over an unselected tab: its hovered look; the others stay at rest.
    const TRect tab2 = tabs->GetTabRect(2);
    MouseAt(WM_MOUSEMOVE, TPoint(tab2.left + 10, 10));
    QImage image = tabs->ControlImage();
    EXPECT_EQ(TabEdgeDifferences(image, 2, entry->ActiveTabRect), 0);
    EXPECT_EQ(TabEdgeDifferences(image, 0, entry->TabRect), 0);

    // Over the close button: its hovered look; pressed: its pressed look.
    const TRect close = tabs->GetCloseButtonRect(1);
    const TPoint inClose(close.left + close.Width() / 2, close.top + close.Height() / 2);
    MouseAt(WM_MOUSEMOVE, inClose);
    image = tabs->ControlImage();
    EXPECT_EQ(Differences(image, close, picture, entry->CloseButtonActiveRect), 0);
    MouseAt(WM_LBUTTONDOWN, inClose);
    image = tabs->ControlImage();
    Keep(image, "tabcontrol-skinned-close-pressed");
    EXPECT_EQ(Differences(image, close, picture, entry->CloseButtonDownRect), 0);
    EXPECT_EQ(TabEdgeDifferences(image, 1, entry->FocusTabRect), 0);
}
