#pragma once

// A small skin for the tests of the edits, up-down, spin edit, scroll bar and hint window: one
// picture of nine 3 x 3 blocks (corners red, edges green, centre blue) beside a grey block, and
// the entries the test adds.

#include "platform/skin/TspSkinData.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>

namespace EditsTest {

inline const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kGrey(90, 90, 90);

// Loads the picture and the given "[SKINCONTROLS]" count, list and sections into Skin.
inline void LoadTestSkin(TspSkinData& Skin, const std::string& Controls)
{
    QImage picture(12, 9, QImage::Format_ARGB32);
    picture.fill(kGrey);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            picture.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::string ini = "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncBtnText=16777215\n"
                            "cBtnShadow=255\ncBtnFace=8421504\n" +
                            Controls;
    Skin.LoadFromFiles(ini, {{"p.png", png.toStdString()}});
}

} // namespace EditsTest
