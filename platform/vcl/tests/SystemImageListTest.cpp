// The system image lists: the handles SHGetFileInfoW answers, filled with the desktop's icons.

#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

QImage Picture(TCustomImageList& list, int index)
{
    TBitmap bitmap;
    EXPECT_TRUE(list.GetBitmap(index, &bitmap));
    return ToQImage(&bitmap);
}

int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

HIMAGELIST ListOf(const std::u16string& path, UINT flags, int& index)
{
    SHFILEINFOW info{};
    const DWORD_PTR answer = SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | flags);
    index = info.iIcon;
    return reinterpret_cast<HIMAGELIST>(answer);
}

} // namespace

TEST(SystemImageListTest, ImageListsShowTheIconsAtTheIndexesTheShellAnswers)
{
    TestSupport::ScratchFolder scratch("system-images");
    const fs::path document = scratch.Path() / "notes.txt";
    std::ofstream(document) << "text";
    const std::u16string folder = Platform::Utf8ToUtf16(scratch.Path().string());

    int folderIndex = -1;
    int openIndex = -1;
    int documentIndex = -1;
    const HIMAGELIST small = ListOf(folder, SHGFI_SMALLICON, folderIndex);
    const HIMAGELIST large = ListOf(folder, SHGFI_LARGEICON, folderIndex);
    EXPECT_EQ(ListOf(folder, SHGFI_SMALLICON | SHGFI_OPENICON, openIndex), small);
    EXPECT_EQ(ListOf(Platform::Utf8ToUtf16(document.string()), SHGFI_SMALLICON, documentIndex), small);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);

    TImageList smallIcons(nullptr);
    smallIcons.SetShareImages(true);
    smallIcons.SetHandle(small);
    TImageList largeIcons(nullptr);
    largeIcons.SetHandle(large);
    EXPECT_EQ(smallIcons.Handle(), small);
    EXPECT_EQ(smallIcons.Width(), 16);
    EXPECT_EQ(largeIcons.Width(), 32);
    ASSERT_GT(smallIcons.Count(), std::max({folderIndex, openIndex, documentIndex}));
    ASSERT_EQ(largeIcons.Count(), smallIcons.Count());

    // Every index the shell gives has a picture of its own kind: a folder is not drawn as a
    // document, and the large picture is the same icon drawn larger.
    for (int index : {folderIndex, openIndex, documentIndex}) {
        SCOPED_TRACE(index);
        EXPECT_GT(OpaquePixels(Picture(smallIcons, index)), 16 * 16 / 8);
        EXPECT_GT(OpaquePixels(Picture(largeIcons, index)), 2 * OpaquePixels(Picture(smallIcons, index)));
    }
    EXPECT_NE(Picture(smallIcons, folderIndex), Picture(smallIcons, documentIndex));

    // A sheet of both lists for people to look at.
    QImage sheet(largeIcons.Count() * 36 + 4, 56, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        for (int i = 0; i < largeIcons.Count(); ++i) {
            painter.drawImage(4 + i * 36, 2, Picture(largeIcons, i));
            painter.drawImage(4 + i * 36 + 8, 38, Picture(smallIcons, i));
        }
    }
    const std::string png = (scratch.Path() / "system-image-list.png").string();
    ASSERT_TRUE(sheet.save(QString::fromStdString(png)));
    TestSupport::KeepArtifact(png, "vcl-system-image-list.png");

    // A null handle empties the list; a handle that is no system list is refused.
    smallIcons.SetHandle(nullptr);
    EXPECT_EQ(smallIcons.Count(), 0);
    EXPECT_EQ(smallIcons.Handle(), nullptr);
    EXPECT_THROW(smallIcons.SetHandle(reinterpret_cast<HIMAGELIST>(&smallIcons)), EInvalidOperation);
}
