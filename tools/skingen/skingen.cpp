// Draws the suite's two stored skins at build time: the common flat skin and its Windows 11
// variant (rounded pop-up menus with a mask, a rounded highlighted menu item). Both are dark and
// flat: a charcoal window, slightly lighter panels and controls, one blue accent.
//
//   skingen <output folder>
// writes common.skn and win11.skn there, and the pictures as PNG/BMP files beside them for
// inspection.

#include "platform/skin/SkinCtrlData.h"
#include "platform/skin/SkinValues.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/IniFiles.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The palette.
const QColor kWindow(30, 31, 34);
const QColor kPanel(43, 45, 49);
const QColor kFace(58, 61, 67);
const QColor kHover(70, 74, 81);
const QColor kBorder(74, 78, 85);
const QColor kDeep(21, 22, 24);
const QColor kField(27, 28, 31);
const QColor kAccent(47, 111, 235);
const QColor kAccentLight(88, 146, 255);
const QColor kText(230, 230, 230);
const QColor kGray(138, 143, 152);

int ColorNumber(const QColor& c)
{
    return c.red() | c.green() << 8 | c.blue() << 16;
}

void RoundBox(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border)
{
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fill);
    if (border.isValid()) {
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    }
}

void Tick(QPainter& p, const QRectF& r, const QColor& color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
    path.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
    p.drawPath(path);
}

// A tab: rounded at the top, open at the bottom, where the line under the row (or, for the
// selected tab, the page) continues it.
void TabFace(QPainter& p, const QRect& r, const QColor& fill, const QColor& border)
{
    const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, 0);
    QPainterPath path;
    path.moveTo(f.left(), f.bottom());
    path.lineTo(f.left(), f.top() + 4);
    path.quadTo(f.left(), f.top(), f.left() + 4, f.top());
    path.lineTo(f.right() - 4, f.top());
    path.quadTo(f.right(), f.top(), f.right(), f.top() + 4);
    path.lineTo(f.right(), f.bottom());
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

// The close button's cross on a square of the given colour.
void CloseFace(QPainter& p, const QRect& r, const QColor& fill, const QColor& cross)
{
    p.fillRect(r, fill);
    p.setPen(QPen(cross, 1.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF c = QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
}

// ---- The main picture: every control face, at fixed places named by the skin text. ----
struct Layout
{
    QRect button{0, 0, 48, 24}, buttonHot{48, 0, 48, 24}, buttonDown{96, 0, 48, 24},
        buttonOff{144, 0, 48, 24};
    QRect panel{0, 32, 32, 32};
    QRect check[6] = {{0, 72, 16, 16},  {16, 72, 16, 16}, {32, 72, 16, 16},
                      {48, 72, 16, 16}, {64, 72, 16, 16}, {80, 72, 16, 16}};
    QRect gauge{0, 96, 64, 16}, progress{64, 96, 64, 16};
    QRect edit{0, 120, 48, 24}, editActive{48, 120, 48, 24};
    QRect form{0, 152, 64, 64};
    QRect item{192, 0, 64, 20}, itemActive{192, 24, 64, 20}, itemFocus{192, 48, 64, 20};
    QRect track{128, 96, 64, 8}, thumb{200, 96, 14, 14}, thumbHot{216, 96, 14, 14};
    QRect expand{192, 120, 12, 12}, collapse{208, 120, 12, 12};
    QRect area{96, 152, 32, 32};
    // The tab control: the tab in its three looks, the row behind the tabs, the page below them,
    // the close button of the selected tab in its three looks and the insert mark of a drag.
    QRect tab{136, 140, 40, 20}, tabHot{176, 140, 40, 20}, tabFocus{216, 140, 40, 20};
    QRect tabsBackground{136, 164, 16, 20}, tabContent{156, 164, 24, 24};
    QRect tabClose{184, 164, 10, 10}, tabCloseHot{196, 164, 10, 10}, tabCloseDown{208, 164, 10, 10};
    QRect tabInsert{222, 164, 2, 18};
    // The round boxes of the radio buttons in the check boxes' six looks.
    QRect radio[6] = {{96, 72, 16, 16},  {112, 72, 16, 16}, {128, 72, 16, 16},
                      {144, 72, 16, 16}, {160, 72, 16, 16}, {176, 72, 16, 16}};
    // The flat tool button: at rest on the panel colour, lighter under the mouse, the accent when
    // pressed, dimmed when off.
    QRect tool{40, 32, 36, 24}, toolHot{76, 32, 36, 24}, toolDown{112, 32, 36, 24}, toolOff{148, 32, 36, 24};
    // A face for labels (the window colour), the combo box's field with its arrow, the group
    // box's frame with its caption strip, the hint's box, the scroll bar's tracks and the trim
    // bar's thumb.
    QRect label{64, 152, 32, 24};
    QRect combo{128, 188, 48, 24}, comboActive{128, 216, 48, 24};
    QRect group{176, 188, 40, 40};
    QRect hint{216, 188, 32, 24};
    QRect vtrack{0, 224, 16, 32}, htrack{16, 224, 32, 16};
    QRect trimThumb{48, 224, 12, 24}, trimThumbHot{60, 224, 12, 24};
    // The item views' parts: the view's field and border, a row at rest, selected and under
    // the mouse, the buttons on the rows.
    QRect viewField{64, 180, 24, 24}, viewBorder{64, 204, 24, 20};
    QRect row{72, 224, 24, 24}, rowSelected{96, 224, 24, 24}, rowHot{120, 224, 8, 24};
};

// The tab control's pictures: where the client rectangle of a tab lies inside its picture, and
// where the close button sits in the selected tab.
const TRect kTabClient(4, 3, 36, 18);
constexpr int kTabCloseOffsetX = 5;
constexpr int kTabCloseOffsetY = 5;

void DrawTabPictures(QPainter& p, const Layout& L)
{
    // The row is the window colour; the tabs are panels, a hovered one lighter; the selected tab
    // has the page's colour with the accent along its top, and the page is framed but open
    // upwards, so that the selected tab and its page read as one surface.
    p.fillRect(L.tabsBackground, kWindow);
    p.fillRect(L.tab, kWindow);
    TabFace(p, L.tab, kPanel, kBorder);
    p.fillRect(L.tabHot, kWindow);
    TabFace(p, L.tabHot, kHover, kBorder);
    p.fillRect(L.tabFocus, kWindow);
    TabFace(p, L.tabFocus, kFace, kBorder);
    p.fillRect(QRect(L.tabFocus.left() + 2, L.tabFocus.top(), L.tabFocus.width() - 4, 2), kAccent);

    p.fillRect(L.tabContent, kFace);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    const QRect c = L.tabContent;
    p.drawLine(c.left(), c.top(), c.left(), c.bottom());
    p.drawLine(c.left(), c.bottom(), c.right(), c.bottom());
    p.drawLine(c.right(), c.top(), c.right(), c.bottom());
    p.setRenderHint(QPainter::Antialiasing);

    // The close button lies on the selected tab, so its pictures have that tab's colour around
    // the cross: gray at rest, white on a lighter square under the mouse, on the accent pressed.
    CloseFace(p, L.tabClose, kFace, kGray);
    CloseFace(p, L.tabCloseHot, kHover, Qt::white);
    CloseFace(p, L.tabCloseDown, kAccent, Qt::white);

    p.fillRect(L.tabInsert, kAccentLight);
}

void DrawMorePictures(QPainter& p, const Layout& L)
{
    for (int i = 0; i < 6; ++i) {
        const bool checked = i % 2 == 1;
        const bool hot = i / 2 == 1;
        const bool disabled = i / 2 == 2;
        // The ring reaches the picture's edges; its corners stay the ground.
        const QRectF r = QRectF(L.radio[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(disabled ? kFace : hot || checked ? kAccentLight : kBorder, 1));
        p.setBrush(disabled ? kPanel : kField);
        p.drawEllipse(r);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(disabled ? kGray : hot ? kAccentLight : kAccent);
            p.drawEllipse(r.adjusted(3, 3, -3, -3));
        }
    }
    p.setBrush(Qt::NoBrush);
    p.fillRect(L.tool, kPanel);
    RoundBox(p, L.toolHot, 4, kHover, QColor());
    RoundBox(p, L.toolDown, 4, kAccent, QColor());
    p.fillRect(L.toolOff, kPanel);

    p.fillRect(L.label, kWindow);
    for (const auto& [r, border] : {std::pair{L.combo, kBorder}, std::pair{L.comboActive, kAccent}}) {
        RoundBox(p, r, 3, kField, border);
        // The arrow in the button part at the right.
        p.setPen(QPen(kText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(r.right() - 9.5, r.center().y() + 0.5);
        p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
    }
    p.fillRect(L.group, kWindow);
    RoundBox(p, QRectF(L.group).adjusted(0, 7, 0, 0), 4, kWindow, kBorder);
    RoundBox(p, L.hint, 3, kPanel, kBorder);
    RoundBox(p, L.vtrack, 3, kDeep, QColor());
    RoundBox(p, L.htrack, 3, kDeep, QColor());
    RoundBox(p, L.trimThumb, 3, kText, kBorder);
    RoundBox(p, L.trimThumbHot, 3, Qt::white, kAccent);

    p.fillRect(L.viewField, kField);
    p.fillRect(L.viewBorder, kField);
    p.setPen(QPen(kBorder, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(L.viewBorder.adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(L.row, kField);
    RoundBox(p, L.rowSelected, 3, kAccent, QColor());
    p.fillRect(L.rowHot, kHover);
}

QImage DrawMainPicture(const Layout& L)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    RoundBox(p, L.button, 4, kFace, kBorder);
    RoundBox(p, L.buttonHot, 4, kHover, kAccentLight.darker(160));
    RoundBox(p, L.buttonDown, 4, kAccent, kAccent.darker(130));
    RoundBox(p, L.buttonOff, 4, kPanel, QColor(52, 55, 60));

    p.fillRect(L.panel, kPanel);
    p.fillRect(QRect(L.panel.left(), L.panel.top(), L.panel.width(), 1), QColor(56, 59, 64));

    for (int i = 0; i < 6; ++i) {
        const bool checked = i % 2 == 1;
        const bool hot = i / 2 == 1;
        const bool disabled = i / 2 == 2;
        const QRectF r = QRectF(L.check[i]).adjusted(1, 1, -1, -1);
        if (checked) {
            RoundBox(p, r, 3, disabled ? kFace : hot ? kAccentLight : kAccent, QColor());
            Tick(p, r, disabled ? kGray : Qt::white);
        } else {
            RoundBox(p, r, 3, disabled ? kPanel : kField, disabled ? kFace : hot ? kAccentLight : kBorder);
        }
    }

    RoundBox(p, L.gauge, 4, kDeep, kBorder);
    {
        QLinearGradient g(L.progress.topLeft(), L.progress.bottomLeft());
        g.setColorAt(0, kAccentLight);
        g.setColorAt(1, kAccent);
        QPainterPath path;
        path.addRoundedRect(QRectF(L.progress).adjusted(0, 2, 0, -2), 3, 3);
        p.fillPath(path, g);
    }

    RoundBox(p, L.edit, 3, kField, kBorder);
    RoundBox(p, L.editActive, 3, kField, kAccent);

    // The window frame: a title bar over the window colour, a hairline border.
    p.fillRect(L.form, kWindow);
    p.fillRect(QRect(L.form.left(), L.form.top(), L.form.width(), 28), kDeep);
    p.setPen(QPen(kFace, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(L.form.adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);

    p.fillRect(L.item, kField);
    RoundBox(p, L.itemActive, 3, kAccent, QColor());
    RoundBox(p, L.itemFocus, 3, kField, kAccent);

    RoundBox(p, L.track, 3, kDeep, kBorder);
    p.setBrush(kText);
    p.setPen(QPen(kBorder, 1));
    p.drawEllipse(QRectF(L.thumb).adjusted(1, 1, -1, -1));
    p.setBrush(Qt::white);
    p.setPen(QPen(kAccent, 2));
    p.drawEllipse(QRectF(L.thumbHot).adjusted(1.5, 1.5, -1.5, -1.5));

    // Tree expanders: a chevron right (collapsed) and down (expanded).
    p.setPen(QPen(kGray, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF e = L.expand, c = L.collapse;
    p.drawPolyline(QPolygonF({QPointF(e.left() + 4, e.top() + 3), QPointF(e.left() + 8, e.top() + 6),
                              QPointF(e.left() + 4, e.top() + 9)}));
    p.drawPolyline(QPolygonF({QPointF(c.left() + 3, c.top() + 4), QPointF(c.left() + 6, c.top() + 8),
                              QPointF(c.left() + 9, c.top() + 4)}));

    // A neutral surface for the programs' own controls (timeline, lists, sliders ...).
    RoundBox(p, L.area, 4, kPanel, kFace);

    DrawTabPictures(p, L);
    DrawMorePictures(p, L);
    p.end();
    return image;
}

// ---- The menu picture: pop-up background and the two highlighted-item styles. ----
QImage DrawMenuPicture()
{
    QImage image(96, 232, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 96, 100), kPanel);
    p.setPen(kFace);
    p.drawRect(QRect(0, 0, 95, 99));
    // Flat full-width highlight (common skin): 3,104 - 90,128.
    p.fillRect(QRect(3, 104, 87, 24), kAccent);
    // Rounded inset highlight (Windows 11 variant): 3,201 - 90,225.
    RoundBox(p, QRectF(3, 201, 87, 24), 4, kAccent, QColor());
    p.end();
    return image;
}

QImage DrawPopupPicture(bool rounded)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (rounded) {
        RoundBox(p, QRectF(0, 0, 64, 64), 8, kPanel, kFace);
    } else {
        p.fillRect(image.rect(), kPanel);
        p.setPen(kFace);
        p.drawRect(QRect(0, 0, 63, 63));
    }
    p.end();
    return image;
}

QImage DrawPopupMask()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 64, 64), 8, 8);
    p.fillPath(path, Qt::white);
    p.end();
    return image;
}

std::string Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

TRect R(const QRect& r)
{
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// The programs' own entries: declared with their words and given the neutral surface; the keys
// of their kinds take their defaults until the skin sets them.
struct InhouseEntry
{
    const char16_t* name;
    const char16_t* word;
};
const InhouseEntry kInhouseEntries[] = {
    {u"QivTimeline", u"timeline"},
    {u"QivScaleSlider3", u"scaleslider3"},
    {u"QivSelection", u"selection"},
    {u"QivLine", u"line"},
    {u"QivGroupLine", u"groupline"},
    {u"JEXMultyTrim", u"multytrim"},
    {u"RangeSlider", u"multytrim"},
    {u"ke_jexmultitrim", u"multytrim"},
    {u"StoryBoard", u"storyboard"},
    {u"JEXThumbnailItems", u"thumbnailbrowser"},
    {u"JEXThumbnailItemsMultiPage", u"thumbnailbrowser"},
    {u"JEXThumbnailItems2", u"thumbnailbrowser"},
    {u"JEXEditTrackBar", u"edittrackbar"},
    {u"JEXEditTrackBar_v", u"edittrackbar"},
    {u"JEXEditTrackBar_v2", u"edittrackbar"},
    {u"JEXEditTrackBar_mini", u"edittrackbar"},
    {u"JEXEditTrackBar_blackbg", u"edittrackbar"},
    {u"JEXAudioTransformDisplaySkinData", u"audiotransformdisplay"},
    {u"JEXDiscInfo", u"diskinfo"},
    {u"JEXDiskInfoView", u"diskinfoview"},
    {u"JEXBoundlessSlider", u"boundlessslider"},
    {u"JEXProgressBar", u"boundlessslider"},
    {u"JEXMaskSpin", u"maskspin"},
    {u"rb_maskSpin", u"maskspin"},
    {u"FormShadow", u"formshadow"},
    {u"FormNoShadow", u"formshadow"},
    {u"JEXTreeView", u"exttreeview"},
    {u"JEXExtTreeView", u"jextreeview"},
    {u"JEXTreeComboBox", u"treecombobox"},
    {u"JEXPanelListView", u"panellistview"},
    {u"JEXTabControl", u"jextabcontrol"},
    {u"MubItemView", u"mubskindata"},
    {u"KeCollections", u"mubskindata"},
    {u"DefaultCollections", u"mubskindata"},
    // Declarations that no class claims; readers pass over them.
    {u"QivAudioSelection", u"audioselection"},
    {u"QivScaleSlider", u"scaleslider"},
};

void SetNinePart(TspDataSkinCustomControl* e, const QRect& r, int margin)
{
    e->PictureIndex = 0;
    e->SkinRect = R(r);
    e->LTPoint = TPoint(margin, margin);
    e->RTPoint = TPoint(r.width() - margin, margin);
    e->LBPoint = TPoint(margin, r.height() - margin);
    e->RBPoint = TPoint(r.width() - margin, r.height() - margin);
    e->ClRect = TRect(margin, margin, r.width() - margin, r.height() - margin);
    e->FontName = u"Tahoma";
    e->FontHeight = 13;
    e->FontColor = ColorNumber(kText);
}

// The tab control's entry: its pictures in the main picture, the captions light on the dark
// tabs, the pack's button as the look of the scroll buttons.
void WriteTabControlKeys(TCustomIniFile* ini, const Layout& L)
{
    const UnicodeString s = u"JEXTabControl";
    ini->WriteString(s, u"FontName", u"Tahoma");
    spWriteInteger(ini, s, u"FontHeight", 13);
    spWriteFontStyle(ini, s, u"FontStyle", TFontStyles());
    spWriteInteger(ini, s, u"FontColor", ColorNumber(kGray));
    spWriteInteger(ini, s, u"SelectedFontColor", ColorNumber(Qt::white));
    spWriteInteger(ini, s, u"ActivedFontColor", ColorNumber(kText));
    spWriteRect(ini, s, u"TabRect", R(L.tab));
    spWriteRect(ini, s, u"ActiveTabRect", R(L.tabHot));
    spWriteRect(ini, s, u"FocusTabRect", R(L.tabFocus));
    spWriteRect(ini, s, u"TabRectClient", kTabClient);
    spWriteRect(ini, s, u"TabsBackgroundRect", R(L.tabsBackground));
    spWriteRect(ini, s, u"TabsBackgroundRectClient", TRect(2, 2, 14, 18));
    spWriteRect(ini, s, u"ContentRect", R(L.tabContent));
    spWriteRect(ini, s, u"ContentRectClient", TRect(2, 2, 22, 22));
    spWriteRect(ini, s, u"CloseButtonRect", R(L.tabClose));
    spWriteRect(ini, s, u"CloseButtonActiveRect", R(L.tabCloseHot));
    spWriteRect(ini, s, u"CloseButtonDownRect", R(L.tabCloseDown));
    spWriteFlag(ini, s, u"ButtonTransparent", false);
    spWriteInteger(ini, s, u"ButtonOffsetX", kTabCloseOffsetX);
    spWriteInteger(ini, s, u"ButtonOffsetY", kTabCloseOffsetY);
    spWriteRect(ini, s, u"InsertTabDeviderRect", R(L.tabInsert));
    ini->WriteString(s, u"ScrollButtonSkinName", u"button");
    spWriteInteger(ini, s, u"UnderTabsLineColor", ColorNumber(kBorder));
}

// The entries of the pack's other controls: labels, combo boxes, group boxes, tool buttons,
// scroll bars, up-downs, tabs, hints, radio buttons and spin edits, all with light text.
void AddMoreEntries(TspSkinData& skin, const Layout& L)
{
    for (const char16_t* name : {u"label", u"stdlabel"}) {
        auto* label = new TspDataSkinCustomControl(name);
        SetNinePart(label, L.label, 2);
        skin.AddObject(label);
    }
    auto* combo = new TspDataSkinEditControl(u"combobox");
    SetNinePart(combo, L.combo, 4);
    combo->RTPoint = TPoint(L.combo.width() - 20, 4);
    combo->RBPoint = TPoint(L.combo.width() - 20, L.combo.height() - 4);
    combo->ClRect = TRect(4, 4, L.combo.width() - 20, L.combo.height() - 4);
    combo->StretchEffect = true;
    combo->ActiveSkinRect = R(L.comboActive);
    combo->ActiveFontColor = ColorNumber(Qt::white);
    combo->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(combo);

    auto* group = new TspDataSkinCustomControl(u"groupbox");
    SetNinePart(group, L.group, 8);
    group->ClRect = TRect(6, 16, L.group.width() - 6, L.group.height() - 6);
    skin.AddObject(group);

    auto* hint = new TspDataSkinCustomControl(u"hint");
    SetNinePart(hint, L.hint, 4);
    skin.AddObject(hint);

    for (const char16_t* name : {u"scrollbar", u"vscrollbar"}) {
        auto* bar = new TspDataSkinCustomControl(name);
        SetNinePart(bar, L.vtrack, 4);
        skin.AddObject(bar);
    }
    auto* hbar = new TspDataSkinCustomControl(u"hscrollbar");
    SetNinePart(hbar, L.htrack, 4);
    skin.AddObject(hbar);

    // Tool buttons and the up-downs' buttons are buttons: the flat look for the first, the pack's
    // button for the others.
    const struct
    {
        const char16_t* name;
        bool flat;
    } buttons[] = {{u"toolbutton", true},
                   {u"vupdown", false},
                   {u"hupdown", false},
                   {u"upbutton", false},
                   {u"downbutton", false}};
    for (const auto& b : buttons) {
        auto* e = new TspDataSkinButtonControl(b.name);
        SetNinePart(e, b.flat ? L.tool : L.button, 5);
        e->StretchEffect = true;
        e->ActiveSkinRect = R(b.flat ? L.toolHot : L.buttonHot);
        e->DownSkinRect = R(b.flat ? L.toolDown : L.buttonDown);
        e->DisabledSkinRect = R(b.flat ? L.toolOff : L.buttonOff);
        e->ActiveFontColor = ColorNumber(Qt::white);
        e->DownFontColor = ColorNumber(Qt::white);
        e->DisabledFontColor = ColorNumber(kGray);
        skin.AddObject(e);
    }

    // The page control's tabs are the tab control's faces: a panel at rest, lighter under the
    // mouse, the selected one with its accent line.
    auto* tab = new TspDataSkinButtonControl(u"tab");
    SetNinePart(tab, L.tab, 5);
    tab->StretchEffect = true;
    tab->ActiveSkinRect = R(L.tabHot);
    tab->DownSkinRect = R(L.tabFocus);
    tab->ActiveFontColor = ColorNumber(Qt::white);
    tab->DownFontColor = ColorNumber(Qt::white);
    tab->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(tab);

    auto* radio = new TspDataSkinCheckRadioControl(u"radiobox");
    radio->PictureIndex = 0;
    radio->SkinRect = R(L.radio[0]);
    radio->UnCheckImageRect = R(L.radio[0]);
    radio->CheckImageRect = R(L.radio[1]);
    radio->ActiveUnCheckImageRect = R(L.radio[2]);
    radio->ActiveCheckImageRect = R(L.radio[3]);
    radio->DisabledUnCheckImageRect = R(L.radio[4]);
    radio->DisabledCheckImageRect = R(L.radio[5]);
    radio->FontColor = ColorNumber(kText);
    radio->ActiveFontColor = ColorNumber(Qt::white);
    radio->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(radio);

    auto* spin = new TspDataSkinEditControl(u"spinedit");
    SetNinePart(spin, L.edit, 4);
    spin->StretchEffect = true;
    spin->ActiveSkinRect = R(L.editActive);
    spin->ActiveFontColor = ColorNumber(Qt::white);
    spin->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(spin);
}

// The item views' named parts (the view's field and border, rows in their states, the buttons on
// the rows) and the trim bar's thumb, in the sections of the programs' entries.
void WriteItemViewParts(TCustomIniFile* ini, const Layout& L)
{
    const struct
    {
        const char16_t* name;
        QRect rect;
        int margin;
    } parts[] = {
        {u"Views.Default.Background", L.viewField, 2},
        {u"Views.Default.Borders", L.viewBorder, 2},
        {u"ItemViews.Default.Background.Solid", L.row, 3},
        {u"ItemViews.Default.Background.Selected.Solid", L.rowSelected, 3},
        {u"ItemViews.Default.Background.Focused.Solid", L.rowHot, 3},
        {u"ItemViews.Default.Background.Selected.Focused.Solid", L.rowSelected, 3},
        {u"ItemViews.Default.Background.Activated.Solid", L.rowHot, 3},
        {u"GroupHeaderViews.Default.Solid", L.viewField, 2},
        {u"SubControls.Common.DefaultButton.Solid", L.button, 5},
        {u"SubControls.Common.DefaultButton.Focused.Solid", L.buttonHot, 5},
        {u"SubControls.Common.DefaultButton.Activated.Solid", L.buttonHot, 5},
        {u"SubControls.Common.DefaultButton.Pressed.Solid", L.buttonDown, 5},
        {u"SubControls.Common.DefaultButton.Disabled.Solid", L.buttonOff, 5},
    };
    for (const char16_t* entry : {u"MubItemView", u"KeCollections", u"DefaultCollections"}) {
        UnicodeString names;
        for (const auto& part : parts) {
            spWriteRect(ini, entry, part.name, R(part.rect));
            spWriteRect(ini, entry, UnicodeString(part.name) + u".Client",
                        TRect(part.margin, part.margin, part.rect.width() - part.margin,
                              part.rect.height() - part.margin));
            if (!names.IsEmpty()) {
                names += u" ";
            }
            names += part.name;
        }
        ini->WriteString(entry, u"RectNames", names);
        spWriteInteger(ini, entry, u"FontColor", ColorNumber(kText));
    }
    // The trim bars: the track on the deep colour, a light thumb, white with the accent under
    // the mouse, in both sizes.
    for (const char16_t* entry : {u"JEXMultyTrim", u"RangeSlider", u"ke_jexmultitrim"}) {
        spWriteRect(ini, entry, u"trackarea", R(L.track));
        spWriteRect(ini, entry, u"buttonrect", R(L.trimThumb));
        spWriteRect(ini, entry, u"activebuttonrect", R(L.trimThumbHot));
        spWriteRect(ini, entry, u"SmallButtonRect", R(L.trimThumb));
        spWriteRect(ini, entry, u"ActiveSmallButtonRect", R(L.trimThumbHot));
    }
}

std::string BuildSkinIni(const Layout& L, bool windows11, const std::vector<std::string>& pictures)
{
    TMemIniFile ini;
    ini.WriteString(u"VERSION", u"skinname", windows11 ? u"Orbelle Dark (Windows 11)" : u"Orbelle Dark");
    ini.WriteInteger(u"PICTURES", u"count", static_cast<int>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        ini.WriteString(u"PICTURES", UnicodeString(std::to_string(i)), UnicodeString(pictures[i]));
    }
    TspSkinColors colors;
    colors.cBtnFace = ColorNumber(kPanel);
    colors.cBtnText = ColorNumber(kText);
    colors.cWindow = ColorNumber(kWindow);
    colors.cWindowText = ColorNumber(kText);
    colors.cHighLight = ColorNumber(kAccent);
    colors.cHighLightText = ColorNumber(Qt::white);
    colors.cBtnHighLight = ColorNumber(kHover);
    colors.cBtnShadow = ColorNumber(kDeep);
    colors.cBtnDkShadow = ColorNumber(QColor(14, 15, 16));
    colors.cGrayText = ColorNumber(kGray);
    colors.SaveToFile(&ini);

    // Picture 1 is the menu picture, 2 the general pop-up picture, 3 and 4 the Windows 11 pair.
    ini.WriteInteger(u"POPUPWINDOW", u"windowpictureindex", windows11 ? 3 : 2);
    ini.WriteInteger(u"POPUPWINDOW", u"maskpictureindex", windows11 ? 4 : -1);
    ini.WriteString(u"POPUPWINDOW", u"skinrect", u"0,0,64,64");

    TspSkinData skin(nullptr);
    auto* form = new TspDataSkinForm(u"form");
    SetNinePart(form, L.form, 1);
    form->LTPoint = TPoint(1, 28);
    form->RTPoint = TPoint(63, 28);
    form->ClRect = TRect(1, 28, 63, 63);
    form->CaptionRect = TRect(1, 0, 63, 28);
    form->CaptionFontColor = ColorNumber(kText);
    form->InactiveCaptionFontColor = ColorNumber(kGray);
    form->ButtonSize = 28;
    skin.AddObject(form);

    for (const char16_t* name : {u"button", u"resizebutton"}) {
        auto* b = new TspDataSkinButtonControl(name);
        SetNinePart(b, L.button, 5);
        b->StretchEffect = true;
        b->ActiveSkinRect = R(L.buttonHot);
        b->DownSkinRect = R(L.buttonDown);
        b->DisabledSkinRect = R(L.buttonOff);
        b->ActiveFontColor = ColorNumber(Qt::white);
        b->DownFontColor = ColorNumber(Qt::white);
        b->DisabledFontColor = ColorNumber(kGray);
        skin.AddObject(b);
    }
    auto* panel = new TspDataSkinPanelControl(u"panel");
    SetNinePart(panel, L.panel, 2);
    panel->StretchEffect = true;
    panel->BGColor = ColorNumber(kPanel);
    skin.AddObject(panel);

    auto* bevel = new TspDataSkinBevel(u"bevel");
    bevel->DarkColor = ColorNumber(kDeep);
    bevel->LightColor = ColorNumber(kFace);
    skin.AddObject(bevel);

    auto* check = new TspDataSkinCheckRadioControl(u"checkbox");
    check->PictureIndex = 0;
    check->SkinRect = R(L.check[0]);
    check->UnCheckImageRect = R(L.check[0]);
    check->CheckImageRect = R(L.check[1]);
    check->ActiveUnCheckImageRect = R(L.check[2]);
    check->ActiveCheckImageRect = R(L.check[3]);
    check->DisabledUnCheckImageRect = R(L.check[4]);
    check->DisabledCheckImageRect = R(L.check[5]);
    check->FontColor = ColorNumber(kText);
    check->ActiveFontColor = ColorNumber(Qt::white);
    check->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(check);

    auto* gauge = new TspDataSkinGaugeControl(u"gauge");
    SetNinePart(gauge, L.gauge, 5);
    gauge->StretchEffect = true;
    gauge->ProgressRect = R(L.progress);
    gauge->ProgressArea = TRect(2, 2, 62, 14);
    gauge->BeginOffset = 4;
    gauge->EndOffset = 4;
    skin.AddObject(gauge);

    auto* edit = new TspDataSkinEditControl(u"edit");
    SetNinePart(edit, L.edit, 4);
    edit->StretchEffect = true;
    edit->ActiveSkinRect = R(L.editActive);
    edit->ActiveFontColor = ColorNumber(Qt::white);
    edit->DisabledFontColor = ColorNumber(kGray);
    skin.AddObject(edit);

    auto* list = new TspDataSkinListBox(u"listbox");
    SetNinePart(list, L.edit, 4);
    list->ItemRect = R(L.item);
    list->ActiveItemRect = R(L.itemActive);
    list->FocusItemRect = R(L.itemFocus);
    list->ItemTextRect = TRect(6, 0, 58, 20);
    list->ItemFontColor = ColorNumber(kText);
    list->ActiveItemFontColor = ColorNumber(Qt::white);
    skin.AddObject(list);

    auto* menu = new TspDataSkinMenuItem(u"menuitem");
    SetNinePart(menu, QRect(3, 104, 87, 24), 4);
    menu->PictureIndex = 1;
    menu->SkinRect = windows11 ? TRect(3, 201, 90, 225) : TRect(3, 104, 90, 128);
    menu->ActiveSkinRect = menu->SkinRect;
    menu->ActiveFontColor = ColorNumber(Qt::white);
    skin.AddObject(menu);

    auto* track = new TspDataSkinTrackBarControl(u"trackbar");
    SetNinePart(track, L.track, 3);
    track->TrackArea = R(L.track);
    track->ButtonRect = R(L.thumb);
    track->ActiveButtonRect = R(L.thumbHot);
    skin.AddObject(track);

    auto* tree = new TspDataSkinTreeView(u"treeview");
    SetNinePart(tree, L.edit, 4);
    tree->BGColor = ColorNumber(kField);
    tree->ActiveColor = ColorNumber(kAccent);
    tree->ActiveFontColor = ColorNumber(Qt::white);
    tree->ExpandImageRect = R(L.collapse);
    tree->NoExpandImageRect = R(L.expand);
    skin.AddObject(tree);

    AddMoreEntries(skin, L);
    skin.WriteCtrls(&ini);

    // Append the programs' entries after the pack's: declaration, then the neutral surface.
    int count = ini.ReadInteger(u"SKINCONTROLS", u"count", 0);
    for (const InhouseEntry& e : kInhouseEntries) {
        ini.WriteString(u"SKINCONTROLS", UnicodeString(std::to_string(count++)),
                        UnicodeString(e.name) + u":" + e.word);
        TspDataSkinCustomControl surface(e.name);
        SetNinePart(&surface, L.area, 4);
        surface.SaveToFile(&ini);
    }
    // The timeline's own colours: its cursor and markers stand out from the dark lines.
    const struct
    {
        const char16_t* key;
        QColor color;
    } timelineColors[] = {{u"CursorColor", QColor(230, 60, 60)}, {u"MoveCursorColor", kAccentLight},
                          {u"FullLineColor", kBorder},           {u"MarkerColor", kText},
                          {u"ActivedMarkerColor", kAccentLight}, {u"FixedMarkerColor", kGray},
                          {u"MoveRectColor", Qt::white}};
    for (const auto& c : timelineColors) {
        ini.WriteInteger(u"QivTimeline", c.key, ColorNumber(c.color));
    }
    // The tree view with columns: light text on the dark field, a blue selection with white text,
    // the chevrons of the pack's tree view as its expand pictures.
    const struct
    {
        const char16_t* key;
        QColor color;
    } treeColors[] = {{u"FontColor", kText},
                      {u"RootItemFontColor", kText},
                      {u"ItemColor", kField},
                      {u"ItemSecondColor", kWindow},
                      {u"ItemActiveColor", kAccent},
                      {u"SelectedFontColor", Qt::white},
                      {u"ActiveFontColor", kAccentLight},
                      {u"GridColor", kBorder},
                      {u"LevelDrawColor", kGray},
                      {u"DisabledFontColor", kGray}};
    for (const auto& c : treeColors) {
        ini.WriteInteger(u"JEXExtTreeView", c.key, ColorNumber(c.color));
    }
    spWriteRect(&ini, u"JEXExtTreeView", u"Expand", R(L.collapse));
    spWriteRect(&ini, u"JEXExtTreeView", u"NotExpand", R(L.expand));
    WriteTabControlKeys(&ini, L);
    WriteItemViewParts(&ini, L);
    ini.WriteInteger(u"SKINCONTROLS", u"count", count);
    return "\xEF\xBB\xBF" + ini.Text();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close(); // the last bytes reach the file only here, and so may their error
    return !out.fail();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    QDir().mkpath(QString::fromStdString(folder));
    const Layout layout;
    const QImage main = DrawMainPicture(layout);
    const QImage menu = DrawMenuPicture();
    const QImage popup = DrawPopupPicture(false);
    const QImage popup11 = DrawPopupPicture(true);
    const QImage mask11 = DrawPopupMask();

    for (const bool windows11 : {false, true}) {
        std::vector<std::string> names = {"skin.png", "menu.png", "popup.png"};
        TspCompressedStoredSkin::Files files;
        files["skin.png"] = Encode(main, "PNG");
        files["menu.png"] = Encode(menu, "PNG");
        files["popup.png"] = Encode(popup, "PNG");
        if (windows11) {
            names.push_back("pw_win11.bmp");
            names.push_back("pw_mask_win11.bmp");
            files["pw_win11.bmp"] = Encode(popup11, "BMP");
            files["pw_mask_win11.bmp"] = Encode(mask11, "BMP");
        }
        files["skin.ini"] = BuildSkinIni(layout, windows11, names);
        const auto packed = TspCompressedStoredSkin::Pack(files);
        const std::string path = folder + (windows11 ? "/win11.skn" : "/common.skn");
        if (!WriteFile(path, std::string(packed.begin(), packed.end()))) {
            std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
            return 1;
        }
        for (const auto& [name, data] : files) {
            const std::string part = folder + (windows11 ? "/win11-" : "/common-") + name;
            if (!WriteFile(part, data)) {
                std::fprintf(stderr, "skingen: cannot write %s\n", part.c_str());
                return 1;
            }
        }
    }
    return 0;
}
