// The edits, up-down, spin edit, scroll bars and hint window on a form with each of the suite's
// own skins (drawn by tools/skingen into the build tree) and with none; the pictures go to
// ORBELLE_TEST_ARTIFACTS when that is set.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinHintWindow.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/skin/TspSkinUpDown.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Save(const QImage& Image, const std::string& Name)
{
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        Image.save(QString::fromStdString(std::string(artifacts) + "/" + Name + ".png"));
    }
}

TEST(EditsGalleryTest, EditsSpinsScrollBarsAndHintsPaintFromTheSuiteSkinsAndWithout)
{
    QImage editFields[3];
    int index = 0;
    for (const char* name : {"common", "win11", "none"}) {
        SCOPED_TRACE(name);
        TspCompressedStoredSkin stored(nullptr);
        TspSkinData skin(nullptr);
        TspSkinData* data = nullptr;
        if (std::string(name) != "none") {
            ASSERT_TRUE(SkinTest::LoadSuiteSkin(name, stored, skin));
            data = &skin;
        }
        TForm form(nullptr);
        form.SetBounds(0, 0, 320, 150);
        auto* edit = new TspSkinEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 140, 22);
        edit->SetText(u"Selected text");
        edit->SetSkinData(data);
        edit->SetSelStart(0);
        edit->SetSelLength(8);
        auto* mask = new TspSkinMaskEdit(&form);
        mask->SetParent(&form);
        mask->SetBounds(160, 10, 80, 22);
        mask->SetEditMask(u"00:00:00;1;_");
        mask->SetText(u"12:34:56");
        mask->SetSkinData(data);
        auto* spin = new TspSkinSpinEdit(&form);
        spin->SetParent(&form);
        spin->SetBounds(10, 40, 100, 22);
        spin->SetMaxValue(99);
        spin->SetValue(42);
        spin->SetSkinData(data);
        auto* updown = new TspSkinUpDown(&form);
        updown->SetParent(&form);
        updown->SetBounds(120, 40, 16, 22);
        updown->SetSkinData(data);
        auto* hbar = new TspSkinScrollBar(&form);
        hbar->SetParent(&form);
        hbar->SetBounds(10, 100, 260, 17);
        hbar->SetPageSize(20);
        hbar->SetPosition(30);
        hbar->SetSkinData(data);
        auto* vbar = new TspSkinScrollBar(&form);
        vbar->SetParent(&form);
        vbar->SetKind(sbVertical);
        vbar->SetBounds(290, 10, 17, 120);
        vbar->SetPosition(100);
        vbar->SetSkinData(data);

        EXPECT_EQ(edit->Skinned(), data != nullptr);
        EXPECT_EQ(spin->Edit()->Skinned(), data != nullptr);
        const QImage shot = form.Widget()->grab().toImage();
        Save(shot, std::string("skin-edits-gallery-") + name);
        editFields[index] = edit->Widget()->grab().toImage();

        TspSkinHintWindow hint(nullptr);
        hint.SetSkinData(data);
        const TRect r = hint.CalcHintRect(200, u"A hint that wraps over two lines of text", nullptr);
        hint.SetCaption(u"A hint that wraps over two lines of text");
        hint.SetBounds(0, 0, r.Width(), r.Height());
        const QImage hintShot = hint.Widget()->grab().toImage();
        Save(hintShot, std::string("skin-edits-hint-") + name);
        EXPECT_FALSE(hintShot.isNull());
        ++index;
    }
    // The skins give the edit their look, not the plain one.
    EXPECT_NE(editFields[0], editFields[2]);
    EXPECT_NE(editFields[1], editFields[2]);
}

} // namespace
