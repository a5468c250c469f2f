/*
 * Runs Split over a table of texts and separators and compares the pieces, order included.
 */
#include "components/shared/TextSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextSplitTest, KeepsOnlyNonEmptyPieces)
{
    struct Case
    {
        std::u16string text;
        std::u16string separator;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"1  2 3", u" ", {u"1", u"2", u"3"}}, // two spaces between the first two numbers
        {u" a b ", u" ", {u"a", u"b"}},
        {u"a,,b", u",,", {u"a", u"b"}},
        {u"abc", u"", {u"abc"}},
        {u"", u"", {}},
        {u"", u" ", {}},
        {u"   ", u" ", {}},
        {u"x;y", u" ", {u"x;y"}},
    };
    // Three spaces cut at a space leave only empty pieces, so the expected list is empty, as for
    // an empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(XmlUtils::Split(c.text, c.separator), c.pieces);
    }
}
