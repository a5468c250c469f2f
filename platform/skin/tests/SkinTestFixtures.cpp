/*
 * Loads a skin file from the build directory into a container and encodes images as PNG in memory,
 * naming the path when a load step fails.
 */
#include "platform/skin/tests/SkinTestFixtures.h"

#include <QBuffer>
#include <QByteArray>

namespace SkinTest {

::testing::AssertionResult LoadSuiteSkin(const std::string& name, TspCompressedStoredSkin& stored,
                                         TspSkinData& skin)
{
    const std::string path = std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
    if (!stored.LoadFromFile(UnicodeString(path))) {
        return ::testing::AssertionFailure() << "cannot load " << path;
    }
    // The container keeps using stored after this call, so the caller owns both.
    if (!skin.SetCompressedStoredSkin(&stored)) {
        return ::testing::AssertionFailure() << "the skin container refuses " << path;
    }
    return ::testing::AssertionSuccess();
}

std::string PngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save needs a device open for writing; the bytes go straight into png.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

} // namespace SkinTest
