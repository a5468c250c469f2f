#pragma once

// What the skin pack's tests share: the suite skins the build made, and pictures as PNG bytes for
// skins written in a test.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinData.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace SkinTest {

// Loads the suite skin of that name ("common", "win11", as tools/skingen draws it at build time)
// into skin through stored, which must live as long as skin uses it.
::testing::AssertionResult LoadSuiteSkin(const std::string& name, TspCompressedStoredSkin& stored,
                                         TspSkinData& skin);

// The picture encoded as a PNG file's bytes.
std::string PngBytes(const QImage& image);

} // namespace SkinTest
