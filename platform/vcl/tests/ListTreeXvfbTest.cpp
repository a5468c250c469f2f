// A form with a report list view and a tree view on a real X display (Xvfb); its picture is
// kept as a test artefact for people to look at, and checked for the parts a user must see.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// The order of the calls fixes the image indexes that rows and nodes use later: red 0, lime 1,
// blue 2, yellow 3.
void AddSwatch(TImageList* images, TColor color)
{
    TBitmap bitmap(16, 16);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect(0, 0, 16, 16));
    bitmap.Canvas()->Brush()->SetColor(color);
    // TRect leaves out its right and bottom edge, so this fills 14 x 14 pixels. The black frame
    // then takes the outermost ring and leaves 12 x 12 = 144 pixels of pure colour, the number
    // behind the pixel counts in the parent test.
    bitmap.Canvas()->FillRect(TRect(1, 1, 15, 15));
    bitmap.Canvas()->Brush()->SetColor(clBlack);
    bitmap.Canvas()->FrameRect(TRect(1, 1, 15, 15));
    images->Add(&bitmap, nullptr);
}

} // namespace

// The child that runs on the X display: shows the form and saves its picture.
TEST(ChildProcess, ListAndTreeViewScreenshot)
{
    // The variable is both the switch and the output path. In an ordinary run of the whole test
    // program it is unset and this test skips itself.
    const char* out = std::getenv("ORBELLE_VCL_LISTS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of ListTreeXvfbTest";
    }
    // The form has no owner and is deleted at the end of the test; the image list and both views
    // are created with the form as their owner.
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Lists and trees");
    form->SetBorderStyle(bsDialog);
    form->SetBounds(40, 40, 520, 260);
    auto* images = new TImageList(form);
    AddSwatch(images, clRed);
    AddSwatch(images, clLime);
    AddSwatch(images, clBlue);
    AddSwatch(images, clYellow);

    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetBounds(8, 8, 300, 240);
    list->SetViewStyle(vsReport);
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->SetReadOnly(true);
    list->SetHideSelection(false);
    list->SetSmallImages(images);
    list->Columns()->Add()->SetCaption(u"Video Track");
    list->Columns()->Items(0)->SetWidth(130);
    list->Columns()->Add()->SetCaption(u"Audio Track");
    list->Columns()->Items(1)->SetAutoSize(true);
    const char16_t* audio[] = {u"1. English",       u"2. Deutsch", u"-",
                               u"1. Fran\u00E7ais", u"-",          u"3. Commentary"};
    for (int i = 0; i < 6; ++i) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(u"Track " + IntToStr(i + 1));
        item->SubItems()->Add(audio[i]);
        // Six rows over four images give 0, 1, 2, 3, 0, 1, so red stands in rows 0 and 4. The
        // checks fall on rows 0, 2 and 4.
        item->SetImageIndex(i % 4);
        item->SetChecked(i % 2 == 0);
    }
    // Starts on row 3 so that the later wait for row 1 can come true through the click alone.
    list->SetItemIndex(3);

    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(316, 8, 196, 240);
    tree->SetImages(images);
    // The list takes the focus further down; without this the tree's selected node would lose its
    // mark in the picture.
    tree->SetHideSelection(false);
    TTreeNodes* n = tree->Items();
    TTreeNode* project = n->Add(nullptr, u"Project");
    project->SetImageIndex(2);
    TTreeNode* video = n->AddChild(project, u"Video");
    video->SetImageIndex(0);
    n->AddChild(video, u"clip-01.mp4")->SetImageIndex(1);
    n->AddChild(video, u"clip-02.mp4")->SetImageIndex(1);
    TTreeNode* audioNode = n->AddChild(project, u"Audio (collapsed)");
    audioNode->SetImageIndex(3);
    n->AddChild(audioNode, u"music.wav");
    TTreeNode* titles = n->AddChild(project, u"Titles");
    titles->SetImageIndex(3);
    TTreeNode* other = n->Add(nullptr, u"Other (collapsed)");
    other->SetImageIndex(2);
    n->AddChild(other, u"notes.txt");
    // False expands just the node itself, not its descendants, so Video needs its own call. The
    // nodes captioned as collapsed get no call.
    video->Expand(false);
    project->Expand(false);
    tree->SetSelected(titles);

    // Both handlers write to these locals by reference. They count a paint at cdPostPaint, when
    // the view has finished drawing, and keep the flag set until it is reset below.
    bool listPainted = false, treePainted = false;
    list->OnAdvancedCustomDraw = [&](TCustomListView*, const TRect&, TCustomDrawStage stage, bool&) {
        listPainted = listPainted || stage == cdPostPaint;
    };
    tree->OnAdvancedCustomDraw = [&](TCustomTreeView*, const TRect&, TCustomDrawStage stage, bool&) {
        treePainted = treePainted || stage == cdPostPaint;
    };
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); })) << "the form was not shown";
    // A user's click on the second row gives the list the focus, so its selected row shows in
    // the highlight colour.
    QWidget* viewport = list->Widget()->findChild<QWidget*>("qt_scrollarea_viewport");
    // DisplayRect counts from the list's viewport, while xdotool is given a position relative to
    // the form's window, hence the mapTo. The point is halfway down the row.
    TRect row = list->Items()->Item(1)->DisplayRect(drBounds);
    QPoint at = viewport->mapTo(w, QPoint(row.left + 60, row.top + row.Height() / 2));
    ASSERT_FALSE(TestSupport::FindProgram("xdotool").empty()) << "xdotool is not installed";
    std::string window = std::to_string(w->winId());
    // xdotool runs the commands in this order: focus the window and wait for that, move the
    // pointer, then click.
    pid_t input = TestSupport::StartXdotool({"windowfocus", "--sync", window, "mousemove", "--window", window,
                                             std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    ASSERT_GT(input, 0);
    // Events must be pumped while xdotool is still running, because the click arrives through this
    // process's event loop. Waiting for the tool to exit comes afterwards.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return list->Focused() && list->ItemIndex() == 1; }, 30000))
        << "the click did not reach the list: row " << list->ItemIndex() << " focused " << list->Focused()
        << " active " << w->isActiveWindow() << " qtfocus " << list->Widget()->hasFocus();
    EXPECT_EQ(TestSupport::WaitChild(input, 60), 0);
    // Showing the form may already have set the flags. Clearing them before Invalidate makes the
    // wait below depend on a paint that follows the click.
    listPainted = treePainted = false;
    list->Invalidate();
    tree->Invalidate();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return listPainted && treePainted; }))
        << "the form was not painted";
    // One more round so the window's pixels reach the X server before they are read back.
    Application->ProcessMessages();
    // Reads the window back from the X server, as a user would see it. If that yields nothing
    // usable, the widget is rendered directly instead.
    QPixmap shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull() || shot.width() < 10) {
        shot = w->grab();
    }
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromUtf8(out), "PNG"));
    delete form;
}

TEST(ListTreeXvfbTest, FormWithListAndTreeViewsIsKeptAsAnArtefact)
{
    if (TestSupport::FindProgram("Xvfb").empty() || TestSupport::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    // An empty TMPDIR counts as unset. The process id in the name keeps parallel runs from
    // overwriting each other's picture.
    const char* tmp = std::getenv("TMPDIR");
    std::string png =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-list-tree-" + std::to_string(getpid()) + ".png";
    // The name must match the test above. A child that skips itself also exits with 0, so the
    // check that the picture loads is what proves that it ran.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ListAndTreeViewScreenshot",
                                          {"ORBELLE_VCL_LISTS_CHILD=" + png}, "1024x768x24", 60),
              0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_EQ(image.width(), 520);
    EXPECT_EQ(image.height(), 260);
    // The image list's swatches show in both views (red only in the list: tree nodes use the
    // others), and the selected rows carry the highlight colour.
    auto count = [&](int x0, int x1, QColor color) {
        // Counts exact colour matches over the full height in columns x0 up to, but not including,
        // x1.
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                n += QColor(image.pixel(x, y)) == color ? 1 : 0;
            }
        }
        return n;
    };
    // The list spans x 8 to 308 (8 + 300) and the tree 316 to 512 (316 + 196). One fully visible
    // swatch has 144 pure pixels, so it is enough to pass 100.
    EXPECT_GT(count(8, 308, QColor(255, 0, 0)), 100);
    EXPECT_GT(count(316, 512, QColor(0, 0, 255)), 100);
    // clHighlight is a system colour and has to be resolved first. The result holds red in its
    // lowest byte, then green, then blue, so clRed is 0x0000FF.
    int rgb = ColorToRGB(clHighlight);
    QColor highlight(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    EXPECT_GT(count(8, 308, highlight), 2000) << "the list's selected row";
    // The colour and size checks above are EXPECTs, so the picture is kept even when one of them
    // fails, which is when it is most useful.
    TestSupport::KeepArtifact(png, "vcl-list-tree-views.png");
}
