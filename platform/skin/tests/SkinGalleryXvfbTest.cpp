// One form of every skinned control bound to one skin container, shown on a private X display
// (Xvfb) with the "common" skin, then switched to the "win11" skin at run time. Both screenshots
// are kept for people to judge; the test checks that the switch repainted the window and that
// each control painted something of its own. Nothing is compared against a reference picture.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinListBox.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/skin/TspSkinTimeEdit.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/skin/TspSkinUpDown.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/Menus.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kFormWidth = 600;
constexpr int kFormHeight = 400;

template <class T>
T* Place(TForm* form, TWinControl* parent, TspSkinData* skin, int left, int top, int width, int height)
{
    auto* c = new T(form);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    c->SetSkinData(skin);
    return c;
}

// The screen's picture of a rectangle once two grabs in a row agree (painting has settled) and
// the picture is not the one given as `before`.
QImage SettledGrab(const QRect& rect, const QImage& before = QImage())
{
    QImage last;
    QImage shot;
    TestSupport::PumpUntil(
        [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            shot = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
            bool settled = !last.isNull() && !shot.isNull() && shot == last && shot != before;
            last = shot;
            return settled;
        },
        30000);
    return shot;
}

// How many colours a part of the picture holds, counted up to `enough`.
int Colours(const QImage& image, const QRect& rect, int enough = 2)
{
    QSet<QRgb> seen;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= enough) {
                return static_cast<int>(seen.size());
            }
        }
    }
    return static_cast<int>(seen.size());
}

// The relative luminance of a colour and the contrast ratio of two colours (1 to 21), as the
// accessibility guidelines measure how readable text is on its background.
double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of a part have (the field behind a text) and the highest contrast any
// pixel there has against it (the text's strokes).
struct FieldAndText
{
    QRgb field = 0;
    double contrast = 1;
};

FieldAndText MeasureText(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    FieldAndText result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.field = it.key();
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        result.contrast = std::max(result.contrast, Contrast(it.key(), result.field));
    }
    return result;
}

std::string SkinPath(const char* name)
{
    return std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
}

} // namespace

TEST(ChildProcess, SkinGalleryForm)
{
    const char* out = std::getenv("ORBELLE_SKIN_GALLERY_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of SkinGalleryXvfbTest";
    }
    TspCompressedStoredSkin common(nullptr);
    ASSERT_TRUE(common.LoadFromFile(UnicodeString(SkinPath("common"))));
    TspCompressedStoredSkin win11(nullptr);
    ASSERT_TRUE(win11.LoadFromFile(UnicodeString(SkinPath("win11"))));
    TspSkinData skin(nullptr);
    ASSERT_TRUE(skin.SetCompressedStoredSkin(&common));

    auto* form = new TForm(nullptr);
    form->SetCaption(u"Skinned controls");
    form->SetBorderStyle(bsDialog);
    form->SetLeft(40);
    form->SetTop(40);
    form->SetClientWidth(kFormWidth);
    form->SetClientHeight(kFormHeight);
    auto* skinner = new TspDynamicSkinForm(form);
    skinner->SetSkinData(&skin);

    // Each control with the name it is reported by when it paints nothing.
    std::vector<std::pair<const char*, TControl*>> controls;
    auto add = [&](const char* name, TControl* c) { controls.emplace_back(name, c); };

    // Buttons.
    auto* button = Place<TspSkinButton>(form, form, &skin, 10, 10, 90, 25);
    button->SetCaption(u"OK");
    button->SetSkinDataName(u"resizebutton");
    add("button", button);
    auto* speed = Place<TspSkinSpeedButton>(form, form, &skin, 110, 10, 90, 25);
    speed->SetCaption(u"Play");
    add("speed button", speed);
    auto* menu = new TspSkinPopupMenu(form);
    menu->SetSkinData(&skin);
    for (const char16_t* s : {u"Export as MP4", u"Export as WebM"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(s);
        menu->Items()->Add(item);
    }
    auto* menuSpeed = Place<TspSkinMenuSpeedButton>(form, form, &skin, 210, 10, 100, 25);
    menuSpeed->SetCaption(u"Export");
    menuSpeed->SetSkinPopupMenu(menu);
    add("menu speed button", menuSpeed);
    auto* check = Place<TspSkinCheckRadioBox>(form, form, &skin, 320, 12, 130, 20);
    check->SetCaption(u"Loop playback");
    check->SetChecked(true);
    add("check box", check);
    auto* radio = Place<TspSkinCheckRadioBox>(form, form, &skin, 460, 12, 130, 20);
    radio->SetCaption(u"Full screen");
    radio->SetSkinDataName(u"radiobox");
    add("radio box", radio);

    // Edits.
    auto* edit = Place<TspSkinEdit>(form, form, &skin, 10, 48, 120, 22);
    edit->SetText(u"Holiday clip");
    add("edit", edit);
    auto* mask = Place<TspSkinMaskEdit>(form, form, &skin, 140, 48, 80, 22);
    mask->SetEditMask(u"00:00:00;1;_");
    mask->SetText(u"12:34:56");
    add("mask edit", mask);
    auto* spin = Place<TspSkinSpinEdit>(form, form, &skin, 230, 48, 80, 22);
    spin->SetMaxValue(99);
    spin->SetValue(42);
    add("spin edit", spin);
    auto* time = Place<TspSkinTimeEdit>(form, form, &skin, 320, 48, 90, 22);
    time->SetTime(1, 15, 20);
    add("time edit", time);
    auto* updown = Place<TspSkinUpDown>(form, form, &skin, 420, 48, 16, 22);
    add("up-down", updown);
    auto* combo = Place<TspSkinComboBox>(form, form, &skin, 450, 48, 140, 22);
    for (const char16_t* s : {u"My Videos", u"Desktop", u"Documents"}) {
        combo->Items()->Add(s);
    }
    combo->SetItemIndex(0);
    add("combo box", combo);

    // Labels and the gauge.
    auto* stdLabel = Place<TspSkinStdLabel>(form, form, &skin, 10, 84, 130, 18);
    stdLabel->SetCaption(u"Output folder:");
    add("standard label", stdLabel);
    auto* label = Place<TspSkinLabel>(form, form, &skin, 150, 82, 150, 22);
    label->SetCaption(u"Speed: 4x");
    add("label", label);
    auto* gauge = Place<TspSkinGauge>(form, form, &skin, 310, 84, 280, 18);
    gauge->SetValue(62);
    add("gauge", gauge);

    // The list box, the group box with a label in it, the page control.
    auto* list = Place<TspSkinListBox>(form, form, &skin, 10, 116, 150, 100);
    for (const char16_t* s : {u"Intro.mp4", u"Beach.mov", u"Sunset.avi", u"Credits.mkv"}) {
        list->Items()->Add(s);
    }
    list->SetItemIndex(1);
    add("list box", list);
    auto* group = Place<TspSkinGroupBox>(form, form, &skin, 170, 116, 200, 100);
    group->SetCaption(u"Snapshot format");
    auto* inside = Place<TspSkinStdLabel>(form, group, &skin, 12, 40, 170, 18);
    inside->SetCaption(u"JPEG picture, quality 90");
    add("group box", group);
    auto* pages = Place<TspSkinPageControl>(form, form, &skin, 380, 116, 210, 100);
    TTabSheet* first = nullptr;
    for (const char16_t* s : {u"General", u"Preview", u"Folders"}) {
        auto* sheet = new TTabSheet(form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(s);
        if (!first) {
            first = sheet;
        }
    }
    pages->SetActivePage(first);
    add("page control", pages);

    // Scroll bars, track bars, bevel and panel.
    auto* hscroll = Place<TspSkinScrollBar>(form, form, &skin, 10, 228, 360, 17);
    hscroll->SetPageSize(20);
    hscroll->SetPosition(30);
    add("horizontal scroll bar", hscroll);
    auto* htrack = Place<TspSkinTrackBar>(form, form, &skin, 10, 256, 360, 30);
    htrack->SetMaxValue(100);
    htrack->SetValue(40);
    add("horizontal track bar", htrack);
    auto* bevel = Place<TspSkinBevel>(form, form, &skin, 10, 298, 360, 4);
    bevel->SetShape(bsTopLine);
    add("bevel", bevel);
    auto* vtrack = new TspSkinTrackBar(form);
    vtrack->SetParent(form);
    vtrack->SetVertical(true);
    vtrack->SetBounds(380, 228, 30, 150);
    vtrack->SetMaxValue(100);
    vtrack->SetValue(70);
    vtrack->SetSkinData(&skin);
    add("vertical track bar", vtrack);
    auto* vscroll = new TspSkinScrollBar(form);
    vscroll->SetParent(form);
    vscroll->SetKind(sbVertical);
    vscroll->SetBounds(420, 228, 17, 150);
    vscroll->SetPageSize(40);
    vscroll->SetPosition(10);
    vscroll->SetSkinData(&skin);
    add("vertical scroll bar", vscroll);
    auto* panel = Place<TspSkinPanel>(form, form, &skin, 450, 228, 140, 150);
    panel->SetCaption(u"Preview");
    add("panel", panel);
    auto* cancel = Place<TspSkinButton>(form, form, &skin, 10, 330, 90, 25);
    cancel->SetCaption(u"Cancel");
    cancel->SetSkinDataName(u"resizebutton");
    cancel->SetEnabled(false);
    add("disabled button", cancel);

    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); }));
    // The client area, below the skinned title bar.
    const TPoint client = form->ClientToScreen(TPoint(0, 0));
    const QRect frame(QPoint(client.x, client.y), QSize(form->ClientWidth(), form->ClientHeight()));
    const QImage closedCommon = SettledGrab(frame);
    ASSERT_FALSE(closedCommon.isNull());

    // The form with the export button's menu open and its first entry highlighted: the two skins
    // share the controls' pictures and differ in the menu's highlight and window shape.
    auto withMenu = [&](const QImage& other) {
        QImage shot;
        QTimer::singleShot(0, [&] {
            QWidget* popup = nullptr;
            TestSupport::PumpUntil([&] {
                popup = QApplication::activePopupWidget();
                return popup && TestSupport::Exposed(popup);
            });
            if (popup) {
                QTest::keyClick(popup, Qt::Key_Down);
                shot = SettledGrab(frame, other);
            }
            menu->CloseMenu();
        });
        menuSpeed->ShowMenu();
        return shot;
    };
    const QImage before = withMenu(QImage());
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(before.save(QString::fromUtf8(out) + ".common.png", "PNG"));

    // The same container loads the other skin while the form is shown; its controls repaint.
    ASSERT_TRUE(skin.SetCompressedStoredSkin(&win11));
    const QImage closedWin11 = SettledGrab(frame);
    ASSERT_FALSE(closedWin11.isNull());
    const QImage after = withMenu(before);
    ASSERT_FALSE(after.isNull());
    ASSERT_TRUE(after.save(QString::fromUtf8(out) + ".win11.png", "PNG"));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after);

    // Each control lies inside the window and painted more than one colour in each skin, with the
    // menu closed (nothing covers it) and open.
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    const QRect window(QPoint(0, 0), before.size());
    for (const auto& [name, c] : controls) {
        SCOPED_TRACE(name);
        const TPoint at = c->ClientToScreen(TPoint(0, 0));
        const QRect r(at.x - origin.x, at.y - origin.y, c->Width(), c->Height());
        ASSERT_FALSE(r.isEmpty());
        ASSERT_TRUE(window.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        for (const QImage* shot : {&closedCommon, &closedWin11, &before, &after}) {
            EXPECT_GE(Colours(*shot, r), 2);
        }
    }
    // Texts are readable on fields of the skin's colours (the guidelines' 4.5 for normal text):
    // the combo box's shown entry on the skin's window colour, each tab's caption readable, the
    // unselected ones on the face or window colour. The radio box's mark is round: the corner of
    // its square is background.
    auto place = [&](TControl* c, const TRect& r) {
        const TPoint at = c->ClientToScreen(TPoint(r.left, r.top));
        return QRect(at.x - origin.x, at.y - origin.y, r.Width(), r.Height());
    };
    const TspSkinColors colors = skin.SkinColors();
    const QRgb windowColour = ToQColor(colors.cWindow).rgb(), face = ToQColor(colors.cBtnFace).rgb();
    for (const QImage* shot : {&closedCommon, &closedWin11}) {
        SCOPED_TRACE(shot == &closedCommon ? "common" : "win11");
        const FieldAndText field = MeasureText(*shot, place(combo, combo->ItemRect()));
        EXPECT_EQ(QColor(field.field), QColor(windowColour)) << "combo box field";
        EXPECT_GE(field.contrast, 4.5) << "combo box text";
        for (int i = 0; i < pages->PageCount(); ++i) {
            SCOPED_TRACE(i);
            const FieldAndText tab =
                MeasureText(*shot, place(pages, pages->TabRect(i)).adjusted(1, 1, -1, -1));
            // The selected tab has a face of its own; the others lie on the face or window colour.
            if (pages->Pages(i) != pages->ActivePage()) {
                EXPECT_TRUE(tab.field == windowColour || tab.field == face)
                    << QColor(tab.field).name().toStdString();
            }
            EXPECT_GE(tab.contrast, 4.5) << "tab caption";
        }
        const int markTop = (radio->Height() - 13) / 2;
        const QRect mark = place(radio, TRect(0, markTop, 13, markTop + 13));
        EXPECT_EQ(QColor(shot->pixel(mark.topLeft())), QColor(shot->pixel(mark.topLeft() - QPoint(0, 1))))
            << "the radio mark's corner is not background";
        EXPECT_NE(QColor(shot->pixel(mark.left(), mark.center().y())),
                  QColor(shot->pixel(mark.topLeft() - QPoint(0, 1))))
            << "the radio mark has no ring";
    }

    // The pictures differ only under the open menu, below the export button.
    const TPoint below = menuSpeed->ClientToScreen(TPoint(0, menuSpeed->Height()));
    const QRect menuArea(below.x - origin.x, below.y - origin.y, 160, 80);
    EXPECT_NE(before.copy(menuArea), after.copy(menuArea));
    EXPECT_EQ(before.copy(QRect(0, 200, kFormWidth, kFormHeight - 200)),
              after.copy(QRect(0, 200, kFormWidth, kFormHeight - 200)));
    delete form;
}

TEST(SkinGalleryXvfbTest, EveryControlInBothSkinsIsKeptAsScreenshots)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/skin-gallery-form-" + std::to_string(getpid());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.SkinGalleryForm",
                                          {"ORBELLE_SKIN_GALLERY_CHILD=" + base}, "1024x768x24", 60),
              0);
    QImage pictures[2];
    int i = 0;
    for (const char* name : {"common", "win11"}) {
        const std::string png = base + "." + name + ".png";
        pictures[i] = QImage(QString::fromStdString(png));
        ASSERT_FALSE(pictures[i].isNull()) << png;
        EXPECT_EQ(pictures[i].width(), kFormWidth);
        EXPECT_EQ(pictures[i].height(), kFormHeight);
        TestSupport::KeepArtifact(png, std::string("skin-gallery-form-") + name + ".png");
        ++i;
    }
    EXPECT_NE(pictures[0], pictures[1]);
}
