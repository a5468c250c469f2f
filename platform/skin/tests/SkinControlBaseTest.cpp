// The bases of the skinned controls: a custom control painted through its image hooks from the
// suite's skins and without a skin, skin changes at run time, damaged skin sections, CalcSize,
// alpha blending and the parent's picture behind nested controls.

#include "platform/skin/SkinCopy.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kMark(255, 128, 0);

TColor ColorOf(const QColor& c)
{
    return static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16);
}

// A control of the programs' kind: the base's images with a mark of its own over them, and a
// count of the hooks that ran.
class SampleControl : public TspSkinCustomControl
{
public:
    explicit SampleControl(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"sample") {}
    int skinImages = 0, defaultImages = 0;
    int fixedHeight = 0; // CalcSize's height, 0: the base's rule
    TFont* font = nullptr;
    const TRect& EntryRect() const { return SkinRect; }

protected:
    void CreateControlSkinImage(TBitmap* B) override
    {
        ++skinImages;
        TspSkinCustomControl::CreateControlSkinImage(B);
        Mark(B);
    }
    void CreateControlDefaultImage(TBitmap* B) override
    {
        ++defaultImages;
        TspSkinCustomControl::CreateControlDefaultImage(B);
        Mark(B);
    }
    void CalcSize(int& W, int& H) override
    {
        TspSkinCustomControl::CalcSize(W, H);
        if (fixedHeight > 0) {
            H = Skinned() ? SkinRect.Height() : fixedHeight;
        }
    }

private:
    static void Mark(TBitmap* B)
    {
        B->Canvas()->Brush()->SetColor(ColorOf(kMark));
        B->Canvas()->FillRect(TRect(B->Width() - 6, 0, B->Width(), 4));
    }
};

QImage Grab(TControl* control)
{
    return control->Widget()->grab().toImage();
}

std::string Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// 9 x 9 in 3 x 3 blocks: corners in Corner, edges green, centre blue; a grey column beyond.
QImage Blocks(const QColor& corner)
{
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(QColor(90, 90, 90));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : corner);
        }
    }
    return image;
}

// A skin with one picture and the control's entry (a custom-control entry, word "panel") whose
// keys are Section; "cBtnFace" is a dark grey, so the plain look is told apart from the picture.
const char* const kFace = "cBtnFace=3355443\ncBtnShadow=0\n";
std::string SkinText(const std::string& section, const std::string& declarations = "1\n0=sample:panel\n")
{
    return "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\n" + std::string(kFace) +
           "[SKINCONTROLS]\ncount=" + declarations + "[sample]\n" + section;
}
const std::string kGoodSection =
    "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nclrect=3,3,6,6\n"
    "stretcheffect=1\n";
const QColor kPlainFace(51, 51, 51);

TEST(SkinCustomControlTest, PaintsFromEachSuiteSkinAndPlainWithoutOne)
{
    TForm form(nullptr);
    auto* control = new SampleControl(&form);
    control->SetParent(&form);
    control->SetSkinDataName(u"edit");
    control->SetBounds(0, 0, 120, 40);

    // No skin: the default image, in the system's colours.
    QImage shot = Grab(control);
    EXPECT_EQ(control->defaultImages, 1);
    EXPECT_EQ(control->skinImages, 0);
    EXPECT_FALSE(control->Skinned());
    EXPECT_EQ(shot.pixelColor(60, 20), ToQColor(clBtnFace));
    EXPECT_EQ(shot.pixelColor(117, 1), kMark);

    for (const char* name : {"common", "win11"}) {
        const std::string path = std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
        TspCompressedStoredSkin stored(nullptr);
        ASSERT_TRUE(stored.LoadFromFile(UnicodeString(path))) << path;
        TspSkinData skin(nullptr);
        ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));
        control->SetSkinData(&skin);
        ASSERT_TRUE(control->Skinned()) << name;
        EXPECT_EQ(control->ControlIndex(), skin.GetControlIndex(u"edit"));
        control->skinImages = 0;
        shot = Grab(control);
        EXPECT_EQ(control->skinImages, 1) << name;
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(
                QString::fromStdString(std::string(artifacts) + "/skin-custom-control-" + name + ".png"));
        }
        // Corners are the entry's own pixels; the middle is the picture's client.
        auto* entry = dynamic_cast<TspDataSkinCustomControl*>(skin.GetControlByName(u"edit"));
        const QImage& picture = *skin.PictureImage(entry->PictureIndex);
        const TRect r = entry->SkinRect;
        // (Opaque pixels of the corners: the outermost ones of a rounded frame are see-through.)
        for (const auto& [at, from] : {std::pair(QPoint(3, 3), QPoint(r.left + 3, r.top + 3)),
                                       std::pair(QPoint(3, 36), QPoint(r.left + 3, r.bottom - 4)),
                                       std::pair(QPoint(116, 36), QPoint(r.right - 4, r.bottom - 4))}) {
            ASSERT_EQ(picture.pixelColor(from).alpha(), 255) << name;
            EXPECT_EQ(shot.pixelColor(at), picture.pixelColor(from))
                << name << " at " << at.x() << "," << at.y();
        }
        const TRect& cl = entry->ClRect;
        EXPECT_EQ(shot.pixelColor(60, 20),
                  picture.pixelColor(r.left + (cl.left + cl.right) / 2, r.top + (cl.top + cl.bottom) / 2))
            << name;
        EXPECT_EQ(shot.pixelColor(117, 1), kMark) << name;
        control->SetSkinData(nullptr);
    }
    EXPECT_FALSE(control->Skinned());
    EXPECT_EQ(Grab(control).pixelColor(60, 20), ToQColor(clBtnFace));
}

TEST(SkinCustomControlTest, ASkinChangedAtRunTimeRepaintsFromTheNewSkin)
{
    TspSkinData red(nullptr), green(nullptr);
    red.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kRed))}});
    green.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kGreen))}});
    TComponent owner(nullptr);
    auto* control = new SampleControl(&owner);
    control->SetBounds(0, 0, 40, 20);
    control->SetSkinData(&red);
    EXPECT_EQ(Grab(control).pixelColor(1, 1), kRed);

    // Switched to another container.
    control->SetSkinData(&green);
    EXPECT_EQ(Grab(control).pixelColor(1, 1), kGreen);

    // The same container loads another skin, where the entry stands at another index: the
    // container has the control read its entry again.
    green.LoadFromFiles(SkinText(kGoodSection, "2\n0=other:panel\n1=sample:panel\n") + "[other]\n",
                        {{"p.png", Png(Blocks(kBlue))}});
    EXPECT_EQ(control->ControlIndex(), 1);
    EXPECT_EQ(Grab(control).pixelColor(1, 1), kBlue);

    // A skin without the entry: the plain look.
    green.LoadFromFiles(SkinText("", "0\n"), {{"p.png", Png(Blocks(kBlue))}});
    EXPECT_EQ(control->ControlIndex(), -1);
    EXPECT_EQ(Grab(control).pixelColor(20, 10), kPlainFace);

    // ChangeSkinData called directly re-reads an entry added since.
    auto* added = new TspDataSkinPanelControl(u"sample");
    added->PictureIndex = 0;
    added->SkinRect = TRect(0, 0, 9, 9);
    green.AddObject(added);
    EXPECT_FALSE(control->Skinned());
    control->ChangeSkinData();
    EXPECT_TRUE(control->Skinned());
    EXPECT_EQ(Grab(control).pixelColor(20, 10), kBlue); // no corner points: stretched whole

    // The skin emptied in place: the control lets go of the freed entry and paints plain, in the
    // default colours the emptied skin has.
    green.ClearAll();
    EXPECT_EQ(control->ControlIndex(), -1);
    EXPECT_FALSE(control->Skinned());
    EXPECT_EQ(Grab(control).pixelColor(20, 10), ToQColor(clBtnFace));

    // The container freed: the control forgets it and paints plain.
    {
        TspSkinData local(nullptr);
        local.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kRed))}});
        control->SetSkinData(&local);
        EXPECT_TRUE(control->Skinned());
    }
    EXPECT_EQ(control->SkinData(), nullptr);
    EXPECT_FALSE(control->Skinned());
    EXPECT_EQ(Grab(control).pixelColor(20, 10), ToQColor(clBtnFace));
}

TEST(SkinCustomControlTest, DamagedSkinSectionsGiveThePlainLook)
{
    struct Case
    {
        const char* what;
        std::string ini;
        bool decodablePicture = true;
    };
    const std::string points = "ltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\n";
    const Case cases[] = {
        {"no entry", SkinText("", "0\n")},
        {"picture index past the list", SkinText("pictureindex=5\nskinrect=0,0,9,9\n" + points)},
        {"no picture index", SkinText("pictureindex=-1\nskinrect=0,0,9,9\n" + points)},
        {"negative picture index", SkinText("pictureindex=-7\nskinrect=0,0,9,9\n" + points)},
        {"picture not decodable", SkinText(kGoodSection), false},
        {"picture file missing", "[PICTURES]\ncount=1\n0=gone.png\n[SKINCOLORS]\n" + std::string(kFace) +
                                     "[SKINCONTROLS]\ncount=1\n0=sample:panel\n[sample]\n" + kGoodSection},
        {"area beyond the picture", SkinText("pictureindex=0\nskinrect=0,0,50,50\n" + points)},
        {"area partly beyond the picture", SkinText("pictureindex=0\nskinrect=6,0,15,9\n")},
        {"area inverted", SkinText("pictureindex=0\nskinrect=9,9,0,0\n")},
        {"area unreadable", SkinText("pictureindex=0\nskinrect=left,top\n" + points)},
        {"corner point outside the area",
         SkinText(
             "pictureindex=0\nskinrect=0,0,9,9\nltpoint=20,20\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\n")},
        {"corners crossed",
         SkinText("pictureindex=0\nskinrect=0,0,9,9\nltpoint=6,6\nrtpoint=3,3\nlbpoint=3,6\nrbpoint=6,6\n")},
        {"client outside the area",
         SkinText("pictureindex=0\nskinrect=0,0,9,9\n" + points + "clrect=0,0,99,99\n")},
        {"client inverted", SkinText("pictureindex=0\nskinrect=0,0,9,9\n" + points + "clrect=6,6,3,3\n")},
        {"entry of another kind", SkinText(kGoodSection, "1\n0=sample:bevel\n")},
        {"declared without a section", "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\n" + std::string(kFace) +
                                           "[SKINCONTROLS]\ncount=1\n0=sample:panel\n"},
    };
    TComponent owner(nullptr);
    for (const Case& c : cases) {
        TspSkinData skin(nullptr);
        skin.LoadFromFiles(c.ini,
                           {{"p.png", c.decodablePicture ? Png(Blocks(kRed)) : std::string("not a png")}});
        auto* control = new SampleControl(&owner);
        control->SetBounds(0, 0, 40, 20);
        control->SetSkinData(&skin);
        EXPECT_FALSE(control->Skinned()) << c.what;
        const QImage shot = Grab(control);
        EXPECT_EQ(control->defaultImages, 1) << c.what;
        EXPECT_EQ(shot.pixelColor(20, 10), kPlainFace) << c.what;
        EXPECT_EQ(shot.pixelColor(36, 1), kMark) << c.what;
        delete control;
    }
    // The well-formed section, for contrast.
    TspSkinData skin(nullptr);
    skin.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kRed))}});
    SampleControl control(nullptr);
    control.SetBounds(0, 0, 40, 20);
    control.SetSkinData(&skin);
    EXPECT_TRUE(control.Skinned());
    EXPECT_EQ(Grab(&control).pixelColor(20, 10), kBlue);
}

TEST(SkinCustomControlTest, CalcSizeRulesTheSizeAndFollowsTheSkin)
{
    TspSkinData skin(nullptr);
    skin.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kRed))}});
    SampleControl control(nullptr);
    control.fixedHeight = 25;
    control.SetBounds(0, 0, 100, 60);
    EXPECT_EQ(control.Height(), 25);
    EXPECT_EQ(control.Width(), 100);
    control.SetSkinData(&skin); // skinned: the height of the entry's area
    EXPECT_EQ(control.Height(), 9);
    control.SetSkinDataName(u"missing");
    EXPECT_EQ(control.Height(), 25);
}

// A control that paints a picture telling every pixel's place: red = x, green = y.
class PlaceControl : public TspSkinCustomControl
{
public:
    explicit PlaceControl(TComponent* AOwner) : TspSkinCustomControl(AOwner) {}

protected:
    void CreateControlDefaultImage(TBitmap* B) override
    {
        QImage image(B->Width(), B->Height(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixelColor(x, y, QColor(x, y, 100));
            }
        }
        AssignQImage(B, image);
    }
};

TEST(SkinCustomControlTest, TheParentsPictureBehindNestedControlsAndAlphaBlending)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* outer = new PlaceControl(&form);
    outer->SetParent(&form);
    outer->SetBounds(10, 10, 150, 120);
    // The middle control is see-through (opacity 0): it shows the outer picture behind it.
    auto* middle = new SampleControl(&form);
    middle->SetParent(outer);
    middle->SetBounds(20, 30, 80, 60);
    middle->SetAlphaBlend(true);
    middle->SetAlphaBlendValue(0);
    auto* inner = new SampleControl(&form);
    inner->SetParent(middle);
    inner->SetBounds(5, 7, 40, 30);

    struct Case
    {
        TControl* control;
        TRect rect;
        TRect inParent;
        QPoint firstPixel; // the place in the outer picture the copy starts at
    };
    const Case cases[] = {
        {middle, TRect(0, 0, 10, 10), TRect(20, 30, 30, 40), QPoint(20, 30)},
        {middle, TRect(4, 2, 12, 9), TRect(24, 32, 32, 39), QPoint(24, 32)},
        {inner, TRect(0, 0, 6, 6), TRect(5, 7, 11, 13), QPoint(25, 37)},
        {inner, TRect(3, 1, 9, 5), TRect(8, 8, 14, 12), QPoint(28, 38)},
    };
    for (const Case& c : cases) {
        const TRect inParent = spParentImageRect(c.control, c.rect);
        EXPECT_EQ(inParent.left, c.inParent.left);
        EXPECT_EQ(inParent.top, c.inParent.top);
        EXPECT_EQ(inParent.right, c.inParent.right);
        EXPECT_EQ(inParent.bottom, c.inParent.bottom);
        TBitmap b;
        GetParentImageRect(c.control, c.rect, &b);
        const QImage image = ToQImage(&b);
        ASSERT_EQ(image.size(), QSize(c.rect.Width(), c.rect.Height()));
        for (QPoint p : {QPoint(0, 0), QPoint(c.rect.Width() - 1, c.rect.Height() - 1)}) {
            const QPoint at = c.firstPixel + p;
            EXPECT_EQ(image.pixelColor(p), QColor(at.x(), at.y(), 100)) << at.x() << "," << at.y();
        }
    }

    // Half opacity: the plain face (the system's button face) over the outer picture.
    middle->SetAlphaBlendValue(128);
    const QImage blended = Grab(middle);
    // (60, 45) lies beside the inner control.
    const QColor face = ToQColor(clBtnFace), behind(20 + 60, 30 + 45, 100), got = blended.pixelColor(60, 45);
    EXPECT_NEAR(got.red(), (face.red() + behind.red()) / 2, 2);
    EXPECT_NEAR(got.green(), (face.green() + behind.green()) / 2, 2);
    EXPECT_NEAR(got.blue(), (face.blue() + behind.blue()) / 2, 2);
    middle->SetAlphaBlend(false);
    EXPECT_EQ(Grab(middle).pixelColor(60, 45), face);
}

// A control whose paints leave as much behind as they can: the first fills itself red through a
// canvas with a red brush, a moved origin and a clip; the next ones draw one green square.
class LeftoverControl : public TspSkinCustomControl
{
public:
    explicit LeftoverControl(TComponent* AOwner) : TspSkinCustomControl(AOwner) {}
    int paints = 0;

protected:
    void CreateControlDefaultImage(TBitmap* B) override
    {
        TCanvas* C = B->Canvas();
        if (paints++ == 0) {
            C->Brush()->SetColor(ColorOf(kRed));
            C->Pen()->SetColor(ColorOf(kRed));
            C->FillRect(TRect(0, 0, B->Width(), B->Height()));
            SetViewportOrgEx(C->Handle(), 5, 5, nullptr);
            IntersectClipRect(C->Handle(), 0, 0, 3, 3);
            return;
        }
        // The canvas's own brush (white on a new canvas), then the square.
        C->FillRect(TRect(0, 0, 4, 4));
        C->Brush()->SetColor(ColorOf(kGreen));
        C->FillRect(TRect(10, 10, 14, 14));
    }
};

TEST(SkinCustomControlTest, APaintOnTheLastPaintsMemoryShowsNothingOfIt)
{
    LeftoverControl control(nullptr);
    control.SetBounds(0, 0, 40, 30);
    auto expectOnlyTheSquare = [](const QImage& image, const char* when) {
        ASSERT_EQ(image.size(), QSize(40, 30)) << when;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool square = x >= 10 && x < 14 && y >= 10 && y < 14;
                ASSERT_EQ(image.pixelColor(x, y), square ? kGreen : QColor(Qt::white))
                    << when << " at " << x << "," << y;
            }
        }
    };
    const void* firstMemory = nullptr;
    {
        const QImage first = control.ControlImage();
        ASSERT_EQ(first.pixelColor(20, 15), kRed);
        firstMemory = first.constBits();
    }
    // The second paint lands in the first one's memory (else this test would prove nothing).
    QImage second = control.ControlImage();
    EXPECT_EQ(static_cast<const void*>(second.constBits()), firstMemory);
    expectOnlyTheSquare(second, "second paint");
    // A picture still held when the control paints again keeps what it showed.
    const QImage kept = second.copy();
    const QImage third = control.ControlImage();
    EXPECT_EQ(second, kept);
    expectOnlyTheSquare(third, "third paint");
    // A new size: a new bitmap of that size, white but for the square.
    control.SetBounds(0, 0, 50, 20);
    const QImage resized = control.ControlImage();
    ASSERT_EQ(resized.size(), QSize(50, 20));
    EXPECT_EQ(resized.pixelColor(45, 2), QColor(Qt::white));
    EXPECT_EQ(resized.pixelColor(11, 11), kGreen);
}

// A graphic control that fills itself red.
class RedLabel : public TspGraphicSkinControl
{
public:
    explicit RedLabel(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"label") {}
    int changes = 0;
    void ChangeSkinData() override
    {
        ++changes;
        TspGraphicSkinControl::ChangeSkinData();
    }

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(ColorOf(kRed));
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
    }
};

TEST(SkinGraphicControlTest, BlendsWhatItPaintsAndFollowsSkinChanges)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 60);
    form.SetColor(clWhite);
    auto* label = new RedLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 40, 20);
    EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(20, 20), kRed);
    label->SetAlphaBlend(true);
    label->SetAlphaBlendValue(300);
    EXPECT_EQ(label->AlphaBlendValue(), 255);
    label->SetAlphaBlendValue(128);
    const QColor got = form.Widget()->grab().toImage().pixelColor(20, 20);
    EXPECT_NEAR(got.red(), (200 + 255) / 2, 3);
    EXPECT_NEAR(got.green(), 255 / 2, 3);
    EXPECT_NEAR(got.blue(), 255 / 2, 3);

    TspSkinData skin(nullptr);
    skin.LoadFromFiles(SkinText("", "1\n0=label:panel\n") + "[label]\n", {{"p.png", Png(Blocks(kRed))}});
    label->SetSkinData(&skin);
    EXPECT_EQ(label->ControlIndex(), 0);
    const int before = label->changes;
    skin.LoadFromFiles(SkinText("", "0\n"), {{"p.png", Png(Blocks(kRed))}});
    EXPECT_EQ(label->changes, before + 1);
    EXPECT_EQ(label->ControlIndex(), -1);
}

// A control that frees another control while it re-reads its skin.
class FreeingLabel : public RedLabel
{
public:
    using RedLabel::RedLabel;
    TControl* victim = nullptr;
    void ChangeSkinData() override
    {
        delete victim;
        victim = nullptr;
        RedLabel::ChangeSkinData();
    }
};

TEST(SkinGraphicControlTest, AControlFreedWhileTheSkinChangesIsNotToldAnyMore)
{
    TspSkinData skin(nullptr);
    auto* first = new FreeingLabel(nullptr);
    auto* second = new RedLabel(nullptr);
    first->SetSkinData(&skin);
    second->SetSkinData(&skin);
    first->victim = second;
    skin.LoadFromFiles(SkinText(kGoodSection), {{"p.png", Png(Blocks(kRed))}});
    EXPECT_EQ(first->victim, nullptr);
    EXPECT_EQ(first->ControlIndex(), -1); // its own name "label" is not in this skin
    delete first;
}

} // namespace
