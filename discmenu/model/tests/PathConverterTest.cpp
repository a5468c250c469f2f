#include "discmenu/model/PathConverter.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <gtest/gtest.h>

namespace {

using EditorBase::PathConverter;

// The examples of the relative form in their Linux shape: a base folder, a path and the text
// stored for it.
TEST(PathConverterTest, RelativeFormsAgainstTheBaseFolder)
{
    struct Case
    {
        const char16_t* base;
        const char16_t* path;
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"/Menus/", u"/Menus/Images/a.png", u"$basepath$Images/a.png"},
        {u"/Menus/", u"/Data/b.png", u"$basepath$../Data/b.png"},
        {u"/Menus/", u"/Menus/a.png", u"$basepath$a.png"},
        // The base is a file name's folder part: its file name does not count.
        {u"/home/u/Menus/menu.xml", u"/home/u/Menus/a.png", u"$basepath$a.png"},
        {u"/home/u/Menus/", u"/home/v/clips/c.mp4", u"$basepath$../../v/clips/c.mp4"},
        {u"/a/b/", u"/c.png", u"$basepath$../../c.png"},
        // Names compare exactly, as the file system does.
        {u"/Menus/", u"/menus/a.png", u"$basepath$../menus/a.png"},
        // No common root (the other-drive rule): unchanged.
        {u"/Menus/", u"images/a.png", u"images/a.png"},
        {u"", u"/Menus/a.png", u"/Menus/a.png"},
        {u"/Menus/", u"", u""},
    };
    for (const Case& c : cases) {
        PathConverter converter(c.base);
        EXPECT_EQ(converter.ToRelative(c.path), UnicodeString(c.stored)) << UnicodeString(c.path);
    }
}

TEST(PathConverterTest, StoredTextsReadBackToTheSameFiles)
{
    struct Case
    {
        const char16_t* base;
        const char16_t* stored;
        const char16_t* path;
    };
    const Case cases[] = {
        {u"/Menus/", u"$basepath$Images/a.png", u"/Menus/Images/a.png"},
        {u"/Menus/", u"$basepath$../Data/b.png", u"/Data/b.png"},
        // Presets and projects made on Windows separate folders with '\'.
        {u"/Menus/", u"$basepath$Images\\a.png", u"/Menus/Images/a.png"},
        {u"/Menus/Sub/", u"$basepath$..\\Data\\b.png", u"/Menus/Data/b.png"},
        // The marker in the middle: the text before it follows the base.
        {u"/M/", u"x$basepath$y", u"/M/xy"},
        // Only the first marker is removed.
        {u"/M/", u"$basepath$a$basepath$", u"/M/a$basepath$"},
        // Without the marker: unchanged, also a Windows path.
        {u"/M/", u"/other/c.png", u"/other/c.png"},
        {u"/M/", u"C:\\Menus\\a.png", u"C:\\Menus\\a.png"},
        {u"/M/", u"$BASEPATH$a.png", u"$BASEPATH$a.png"},
    };
    for (const Case& c : cases) {
        PathConverter converter(c.base);
        EXPECT_EQ(converter.ToAbsolute(c.stored), UnicodeString(c.path)) << UnicodeString(c.stored);
    }
    // A relative base is expanded against the current folder.
    PathConverter relative(u"menus/");
    EXPECT_EQ(relative.ToAbsolute(u"$basepath$a.png"), ExpandFileName(u"menus/a.png"));
}

TEST(PathConverterTest, RoundTripAndModeZero)
{
    PathConverter converter(u"/home/u/Projects/");
    for (const char16_t* path : {u"/home/u/Projects/menu/bg.png", u"/home/u/Videos/a b.mp4", u"/x.png"}) {
        EXPECT_EQ(converter.ToAbsolute(converter.ToRelative(path)), UnicodeString(path));
    }
    PathConverter plain;
    EXPECT_EQ(plain.GetConverterMode(), 0);
    EXPECT_EQ(plain.ToAbsolute(u"$basepath$Images/a.png"), UnicodeString(u"$basepath$Images/a.png"));
    EXPECT_EQ(plain.ToRelative(u"/Menus/a.png"), UnicodeString(u"/Menus/a.png"));
    plain.SetBasePath(u"/Menus/");
    plain.SetConverterMode(1);
    EXPECT_EQ(plain.ToAbsolute(u"$basepath$Images/a.png"), UnicodeString(u"/Menus/Images/a.png"));
    plain.SetConverterMode(2);
    EXPECT_EQ(plain.ToRelative(u"/Menus/a.png"), UnicodeString(u"/Menus/a.png"));
}

} // namespace
