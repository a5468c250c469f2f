// The program's cursor resources (the table the build makes from resources/cursors), LoadCursor,
// and the screen's cursor table as controls and the screen show it.

#include "platform/vcl/Cursors.h"
#include "platform/vcl/CursorTable.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// The names the programs load, with the hot spots drawn into their pictures.
struct NamedCursor
{
    // Plain ASCII without exception, which is what Narrow needs to give a readable trace.
    const char16_t* name;
    // Pixels from the picture's top left corner, both within 0..31 because the pictures are 32 x
    // 32. IDC_MOVERB at (27, 16) points near the right edge, halfway down.
    int hotX, hotY;
};
// Drives both the resource test and the LoadCursor test, so a cursor added here must have its
// picture in the resources and its exact hot spot. The array's address also serves below as a
// pointer that is no resource handle.
const NamedCursor kCursors[] = {
    {u"IDC_HAND", 12, 2},   {u"IDC_MOVEV", 16, 16},     {u"IDC_MOVER", 16, 16},    {u"IDC_MOVEL", 15, 16},
    {u"IDC_MOVEH", 16, 16}, {u"IDC_CLOSEHAND", 16, 16}, {u"IDC_MOVELB", 4, 16},    {u"IDC_MOVERB", 27, 16},
    {u"IDC_MOVE", 16, 16},  {u"IDC_MOVE2", 16, 16},     {u"CURSOR_HAND4", 16, 16}, {u"CURSOR_FIST4", 16, 16},
};

// Keeps the low byte of each UTF-16 unit up to the terminating zero, so u"IDC_HAND" becomes
// "IDC_HAND". That is lossless only for characters below 256. The result labels SCOPED_TRACE
// output, which tells which table entry failed.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; ++s) {
        out += static_cast<char>(*s);
    }
    return out;
}

} // namespace

TEST(ResourceTest, EveryCursorOfTheProgramsIsInTheTable)
{
    for (const NamedCursor& c : kCursors) {
        SCOPED_TRACE(Narrow(c.name));
        HRSRC info = FindResourceW(HInstance, c.name, RT_CURSOR);
        ASSERT_NE(info, nullptr);
        DWORD size = SizeofResource(HInstance, info);
        const char* data = static_cast<const char*>(LockResource(LoadResource(HInstance, info)));
        ASSERT_NE(data, nullptr);
        // Must come before the comparison below, which reads nine bytes from data whatever the
        // resource's real size.
        ASSERT_GT(size, 100u);
        EXPECT_EQ(std::string(data, 9), "/* XPM */");
    }
}

TEST(ResourceTest, NamesIgnoreCaseAndMissingOnesSayWhy)
{
    EXPECT_EQ(FindResourceW(HInstance, u"idc_hand", RT_CURSOR),
              FindResourceW(HInstance, u"IDC_HAND", RT_CURSOR));
    // "#1" is the string form of integer type 1, which is RT_CURSOR, so both spellings must reach
    // the same entry.
    EXPECT_EQ(FindResourceW(HInstance, u"IDC_HAND", u"#1"), FindResourceW(HInstance, u"IDC_HAND", RT_CURSOR));
    // Clears the thread's last error, so the code checked next can only come from the failed
    // lookup and not from an earlier call.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(HInstance, u"IDC_NOTHING", RT_CURSOR), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The name exists, but only as a cursor. The error tells the two failures apart: a type with
    // no entries gives the type error, while a known type lacking the name gives the name error,
    // as above.
    EXPECT_EQ(FindResourceW(HInstance, u"IDC_HAND", RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // A non-null pointer to something other than a resource entry must be recognised as foreign
    // and answered with size 0, not read as an entry.
    EXPECT_EQ(SizeofResource(HInstance, reinterpret_cast<HRSRC>(const_cast<NamedCursor*>(kCursors))), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ResourceTest, NamedTypesAreFoundByTheirNameWithoutRegardToCase)
{
    HRSRC xml = FindResourceW(HInstance, u"IDXML_SM_MAIN_PAGE", u"XMLFILE");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(FindResourceW(HInstance, u"idxml_sm_main_page", u"XmlFile"), xml);
    const char* data = static_cast<const char*>(LockResource(LoadResource(HInstance, xml)));
    ASSERT_NE(data, nullptr);
    // The explicit length bounds the search to the resource's own bytes, so the text needs no
    // terminating zero.
    EXPECT_NE(std::string(data, SizeofResource(HInstance, xml)).find("SimpleMenu.MainPage"),
              std::string::npos);
    EXPECT_NE(FindResourceW(HInstance, u"IDIMG_SM_WORK_AREA_HINT", u"IMAGE"), nullptr);
    SetLastError(0);
    // A named type is not an integer one, and a name is not found under another named type.
    EXPECT_EQ(FindResourceW(HInstance, u"IDXML_SM_MAIN_PAGE", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceW(HInstance, u"IDXML_SM_MAIN_PAGE", u"IMAGE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(HInstance, u"IDC_HAND", u"XMLFILE"), nullptr);
    EXPECT_EQ(FindResourceW(HInstance, u"IDXML_SM_MAIN_PAGE", u"NOSUCHTYPE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(CursorTest, LoadCursorGivesThePictureWithItsHotSpot)
{
    for (const NamedCursor& c : kCursors) {
        SCOPED_TRACE(Narrow(c.name));
        HCURSOR h = LoadCursor(HInstance, c.name);
        ASSERT_NE(h, nullptr);
        // QtCursorOf takes a slot number and not a handle, so each cursor passes through slot 40
        // to become a QCursor that can be examined.
        Screen->SetCursors(40, h);
        QCursor cursor = Platform::QtCursorOf(40);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        QImage image = cursor.pixmap().toImage();
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), QPoint(c.hotX, c.hotY));
        // Black inside, a white rim, transparent around: a picture, not a blank.
        int black = 0, transparent = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                QRgb p = image.pixel(x, y);
                // Each comparison adds 0 or 1. Only alpha and red are looked at: the white rim has
                // red 255 and is not counted, and neither is a half-transparent pixel.
                black += qAlpha(p) == 255 && qRed(p) == 0;
                transparent += qAlpha(p) == 0;
            }
        }
        // Lower bounds out of 32 * 32 = 1024 pixels. A fully transparent picture fails the first,
        // a fully opaque one the second.
        EXPECT_GT(black, 40);
        EXPECT_GT(transparent, 300);
    }
    // The screen object outlives this test, so the slot is emptied to keep the last picture from
    // showing up in a later one.
    Screen->SetCursors(40, nullptr);
    SetLastError(0);
    EXPECT_EQ(LoadCursor(HInstance, u"CURSOR_NONE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The system's cursors by id.
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_TRUE(DestroyCursor(hand));
    EXPECT_FALSE(DestroyCursor(hand)); // gone: refused, not followed
}

TEST(CursorTest, ControlsShowTheScreensSlotsAndFollowTheirChanges)
{
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    struct Case
    {
        TCursor cursor;
        Qt::CursorShape shape;
    } builtIn[] = {{crArrow, Qt::ArrowCursor},    {crHandPoint, Qt::PointingHandCursor},
                   {crDrag, Qt::DragCopyCursor},  {crNoDrop, Qt::ForbiddenCursor},
                   {crHSplit, Qt::SplitHCursor},  {crVSplit, Qt::SplitVCursor},
                   {crSizeWE, Qt::SizeHorCursor}, {crSizeNS, Qt::SizeVerCursor},
                   {crHourGlass, Qt::WaitCursor}, {crIBeam, Qt::IBeamCursor}};
    for (const Case& c : builtIn) {
        SCOPED_TRACE(c.cursor);
        panel->SetCursor(c.cursor);
        // Qt sets this attribute when a widget is given a cursor of its own. The shape alone would
        // not prove that, since a widget without one reports its parent's.
        EXPECT_TRUE(panel->Widget()->testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(panel->Widget()->cursor().shape(), c.shape);
    }
    panel->SetCursor(crDefault);
    // crDefault takes the widget's own cursor away instead of setting an arrow, so the panel
    // inherits from its parent again.
    EXPECT_FALSE(panel->Widget()->testAttribute(Qt::WA_SetCursor));

    // The document viewer's way: its own pictures in slots 1 and 2, the control shows slot 1.
    Screen->SetCursors(1, LoadCursor(HInstance, u"CURSOR_HAND4"));
    Screen->SetCursors(2, LoadCursor(HInstance, u"CURSOR_FIST4"));
    panel->SetCursor(1);
    // Taken before slot 1 is replaced, as the reference the later picture must differ from. The
    // size check that follows also rules out an empty image, which would make that difference
    // meaningless.
    QImage hand = panel->Widget()->cursor().pixmap().toImage();
    EXPECT_EQ(hand.size(), QSize(32, 32));
    // Replacing the slot changes what the control shows.
    Screen->SetCursors(1, LoadCursor(HInstance, u"IDC_MOVEV"));
    // SetCursor is not called again on the panel: the new picture has to arrive through the change
    // of slot 1 alone.
    QImage moved = panel->Widget()->cursor().pixmap().toImage();
    EXPECT_EQ(moved.size(), QSize(32, 32));
    EXPECT_NE(moved, hand);
    // An empty slot shows the default cursor; the screen's cursor overrides every control.
    panel->SetCursor(77);
    EXPECT_EQ(panel->Widget()->cursor().shape(), Qt::ArrowCursor);
    Screen->SetCursor(2);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Slot 2 still holds CURSOR_FIST4, hence a bitmap shape, although the panel itself now shows
    // the arrow of empty slot 77.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The class library's hand point replaced by the system's hand.
    Screen->SetCursors(crHandPoint, LoadCursor(nullptr, IDC_HAND));
    // A system cursor placed in a slot keeps its plain Qt shape, unlike the program's own
    // pictures, which come out as BitmapCursor.
    EXPECT_EQ(Platform::QtCursorOf(crHandPoint).shape(), Qt::PointingHandCursor);
    Screen->SetCursors(1, nullptr);
    Screen->SetCursors(2, nullptr);
    // The form owns the panel, so this deletes both.
    delete form;
}
