// A form that places each of the standard controls, shown on a private X display (Xvfb) and
// kept as screenshots for people to judge: the form as it opens, and with the combo box's list
// opened by a real mouse click (xdotool). Nothing is compared against a reference picture.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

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
#include <unistd.h>

namespace {

// The form is passed as the owner and the parent only hosts the control, so deleting the form at
// the end of the test frees what was placed on it, whichever panel it sits in.
template <class T> T* Place(TForm* form, TWinControl* parent, int left, int top, int width, int height)
{
    auto* c = new T(form);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// Takes only a position and leaves the size to the label itself.
TLabel* Caption(TForm* form, TWinControl* parent, int left, int top, const char16_t* text)
{
    auto* l = new TLabel(form);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(text);
    return l;
}

// The screen's picture of a rectangle, once two grabs in a row agree (painting has settled).
QImage SettledGrab(const QRect& rect)
{
    QImage last;
    QImage shot;
    // The first pass can never settle because there is no earlier grab, so at least two are taken.
    // The result of the wait is dropped: if the picture keeps changing until the limit, the latest
    // grab is returned all the same.
    TestSupport::PumpUntil(
        [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            // Window 0 stands for the whole screen in Qt, so the rectangle is in screen
            // coordinates and a popup lying over the form is grabbed too.
            shot = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
            bool settled = !last.isNull() && !shot.isNull() && shot == last;
            last = shot;
            return settled;
        },
        30000);
    return shot;
}

} // namespace

// Does the drawing and clicking in a process of its own. The environment variable both marks that
// process and gives the path prefix of the pictures, so an ordinary run of the test program skips
// this test.
TEST(ChildProcess, StandardControlsScreenshot)
{
    const char* out = std::getenv("ORBELLE_VCL_CONTROLS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of StandardControlsXvfbTest";
    }
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Standard controls");
    form->SetBorderStyle(bsDialog);
    form->SetLeft(40);
    form->SetTop(40);
    form->SetClientWidth(560);
    form->SetClientHeight(330);

    auto* status = new TStatusBar(form);
    status->SetParent(form);
    status->Panels()->Add()->SetText(u"Project loaded");
    status->Panels()->Items(0)->SetWidth(160);
    status->Panels()->Add()->SetWidth(130);
    status->Panels()->Add()->SetText(u"00:01:15.200");
    auto* gauge = new TProgressBar(form);
    gauge->SetParent(status);
    // The gauge is a child of the status bar, so the panel's rectangle serves directly as its
    // bounds. The widths of panels 0 and 1 must be set by now, since they decide where panel 1
    // starts and ends.
    gauge->SetBoundsRect(status->PanelRect(1));
    gauge->SetPosition(60);

    auto* left = new TPanel(form);
    left->SetParent(form);
    left->SetWidth(150);
    left->SetAlign(alLeft);
    left->SetBevelOuter(bvNone);
    auto* splitter = new TSplitter(form);
    splitter->SetParent(form);
    // Starting at 150, the width of the left panel, puts the splitter to the right of that panel
    // rather than before it. The client-aligned panel then takes the space that is left.
    splitter->SetLeft(150);
    splitter->SetBeveled(true);
    auto* right = new TPanel(form);
    right->SetParent(form);
    right->SetAlign(alClient);
    right->SetBevelOuter(bvNone);

    auto* group = Place<TRadioGroup>(form, left, 8, 8, 134, 100);
    group->SetCaption(u"Video rendering");
    for (const char16_t* s : {u"Allow overlay", u"Renderer 7", u"Renderer 9"}) {
        group->Items()->Add(s);
    }
    group->SetItemIndex(1);
    auto* box = Place<TGroupBox>(form, left, 8, 116, 134, 76);
    box->SetCaption(u"Snapshot format");
    Place<TRadioButton>(form, box, 10, 22, 110, 17)->SetCaption(u"JPEG picture");
    auto* bmp = Place<TRadioButton>(form, box, 10, 46, 110, 17);
    bmp->SetCaption(u"BMP picture");
    bmp->SetChecked(true);
    auto* columns = Place<TRadioGroup>(form, left, 8, 200, 134, 70);
    columns->SetCaption(u"Size");
    for (const char16_t* s : {u"16", u"24", u"32", u"48"}) {
        columns->Items()->Add(s);
    }
    // Four entries in two columns make two rows; index 2 selects "32".
    columns->SetColumns(2);
    columns->SetItemIndex(2);

    auto* pages = Place<TPageControl>(form, right, 8, 8, 391, 170);
    TTabSheet* general = nullptr;
    for (const char16_t* s : {u"General", u"Preview", u"Folders"}) {
        auto* sheet = new TTabSheet(form);
        sheet->SetCaption(s);
        sheet->SetPageControl(pages);
        // Keeps the first sheet, the one that is made active and filled below.
        if (!general) {
            general = sheet;
        }
    }
    pages->SetActivePage(general);
    Caption(form, general, 8, 11, u"Folder:");
    auto* list = Place<TComboBox>(form, general, 60, 8, 150, 21);
    list->SetStyle(csDropDownList);
    for (const char16_t* s : {u"My Videos", u"Desktop", u"Documents", u"Pictures"}) {
        list->Items()->Add(s);
    }
    list->SetItemIndex(0);
    Caption(form, general, 8, 39, u"Name:");
    auto* edit = Place<TComboBox>(form, general, 60, 36, 150, 21);
    edit->Items()->Add(u"Holiday clip");
    edit->SetText(u"Holiday clip");
    Caption(form, general, 230, 11, u"Count:");
    auto* number = Place<TEdit>(form, general, 272, 8, 60, 21);
    auto* updown = Place<TUpDown>(form, general, 0, 0, 17, 21);
    // The maximum is raised before the position is set, so that 1200 is within range when it
    // arrives.
    updown->SetMax(5000);
    updown->SetAssociate(number);
    updown->SetPosition(1200);
    auto* zoom = Place<TTrackBar>(form, general, 220, 40, 155, 45);
    // The range comes first here too: the selection from 10 to 25 and the position 20 have to fit
    // below the maximum of 40.
    zoom->SetMax(40);
    zoom->SetFrequency(5);
    zoom->SetSelStart(10);
    zoom->SetSelEnd(25);
    zoom->SetPosition(20);
    auto* volume = Place<TTrackBar>(form, general, 8, 64, 45, 68);
    volume->SetOrientation(trVertical);
    // Turning a VCL track bar swaps its width and height, so 45 by 68 would end up as 68 by 45.
    // The bounds are therefore set again after the orientation.
    volume->SetBounds(8, 64, 30, 68);
    volume->SetTickStyle(tsNone);
    volume->SetMin(5);
    volume->SetMax(100);
    volume->SetPosition(70);
    auto* hscroll = Place<TScrollBar>(form, general, 70, 108, 140, 17);
    hscroll->SetPageSize(25);
    hscroll->SetPosition(30);

    auto* vscroll = Place<TScrollBar>(form, right, 8, 188, 17, 120);
    vscroll->SetKind(sbVertical);
    // Set again for the same reason as with the vertical track bar: changing the kind swaps the
    // sides.
    vscroll->SetBounds(8, 188, 17, 120);
    vscroll->SetPageSize(40);
    vscroll->SetPosition(10);

    // Image-list pictures, drawn enabled and disabled.
    TImageList images(nullptr);
    for (TColor color : {clRed, clGreen, clBlue}) {
        TBitmap swatch;
        swatch.SetPixelFormat(pf24bit);
        swatch.SetSize(16, 16);
        // White fills the whole swatch and is also the mask colour, so the one-pixel rim left
        // around the rectangle becomes transparent in the image list.
        swatch.Canvas()->Brush()->SetColor(clWhite);
        swatch.Canvas()->FillRect(TRect(0, 0, 16, 16));
        swatch.Canvas()->Brush()->SetColor(color);
        swatch.Canvas()->Pen()->SetColor(clBlack);
        swatch.Canvas()->Rectangle(1, 1, 15, 15);
        images.AddMasked(&swatch, clWhite);
    }
    auto* strip = Place<TImage>(form, right, 40, 188, 120, 40);
    TBitmap* picture = strip->Picture()->Bitmap();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(120, 40);
    // The transparent parts of the pictures will show this button-face ground.
    picture->Canvas()->Brush()->SetColor(clBtnFace);
    picture->Canvas()->FillRect(TRect(0, 0, 120, 40));
    // The three pictures start at x = 4, 24 and 44, with the enabled row at y = 2 and the disabled
    // one at y = 22. The lower row ends at 38, inside the strip's height of 40.
    for (int i = 0; i < images.Count(); ++i) {
        images.Draw(picture->Canvas(), 4 + 20 * i, 2, i, true);
        images.Draw(picture->Canvas(), 4 + 20 * i, 22, i, false);
    }
    Caption(form, right, 120, 192, u"Pictures, enabled and disabled");

    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); }));
    // Both screenshots use this rectangle, which covers the form's widget in screen coordinates.
    QRect frame(w->mapToGlobal(QPoint(0, 0)), QSize(w->width(), w->height()));
    QImage shot = SettledGrab(frame);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromUtf8(out) + ".form.png", "PNG"));

    // The list opens under a real click on the combo box's button.
    QPoint arrow = list->Widget()->mapToGlobal(QPoint(list->Width() - 8, list->Height() / 2));
    // The pointer goes 8 pixels in from the right edge at half height, which is (142, 10) inside
    // the 150 by 21 combo box.
    auto click = TestSupport::RunTool(
        {"xdotool", "mousemove", std::to_string(arrow.x()), std::to_string(arrow.y()), "click", "1"});
    ASSERT_EQ(click.exitCode, 0) << click.err;
    // The click arrives through the X server, so events must be pumped before the list can open.
    // Only then is its window asked for.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return list->DroppedDown(); }));
    QWidget* popup = list->DropDownWindow();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(popup); }));
    QImage open = SettledGrab(frame);
    ASSERT_TRUE(open.save(QString::fromUtf8(out) + ".dropped.png", "PNG"));

    // Choosing an entry with the mouse closes the list with the entry selected.
    QPoint second = popup->mapToGlobal(QPoint(30, popup->height() / 4 + popup->height() / 8));
    // The point is three eighths down the popup, the middle of the second of four equal rows. With
    // a height of 80 that is 20 + 10 = 30, inside the row from 20 to 40, hence index 1 below.
    click = TestSupport::RunTool(
        {"xdotool", "mousemove", std::to_string(second.x()), std::to_string(second.y()), "click", "1"});
    ASSERT_EQ(click.exitCode, 0) << click.err;
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !list->DroppedDown(); }));
    EXPECT_EQ(list->ItemIndex(), 1);
    delete form;
}

TEST(StandardControlsXvfbTest, FormOfEachControlIsKeptAsScreenshots)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps runs going on at the same
    // time from writing to the same files.
    std::string base =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-standard-controls-" + std::to_string(getpid());
    // A failed child does not end the test here, so a picture it saved before failing is still
    // kept below. The form, at 40, 40 and 560 by 330, fits well within the screen.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.StandardControlsScreenshot",
                                          {"ORBELLE_VCL_CONTROLS_CHILD=" + base}, "1024x768x24", 60),
              0);
    // These endings must match the ones the child adds to the prefix.
    for (const char* kind : {".form.png", ".dropped.png"}) {
        std::string png = base + kind;
        QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull()) << png;
        // The grab covers the client area only, so the picture has exactly the client size set in
        // the child.
        EXPECT_EQ(image.width(), 560);
        EXPECT_EQ(image.height(), 330);
        TestSupport::KeepArtifact(png, std::string("vcl-standard-controls") + kind);
    }
}
