/*
 * Checks that an XMLProvider runs Fill on the first GetText, tries again after a failure and then
 * answers from the texts it holds. TableProvider supplies fixed texts and counts its fills.
 */
#include "discmenu/model/XMLProvider.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace EditorBase;

// Fills from a table, failing the first `failures` times.
class TableProvider : public XMLProvider
{
public:
    int GetTypeId() const override { return 0x7FD; }
    Node* Clone() const override { return new TableProvider(*this); }
    bool Fill() override
    {
        ++fills;
        if (failures > 0) {
            --failures;
            // Added before the failure so that the test can see it dropped: GetText(1) gives
            // nothing afterwards.
            AddText(u"<partial/>", 1);
            return false;
        }
        AddText(u"<first/>", 1);
        AddText(u"<second/>", 2);
        // The first text added under an id wins.
        AddText(u"<shadowed/>", 1);
        EXPECT_FALSE(AddText(u"", 3));
        return true;
    }
    int failures = 0;
    int fills = 0;

    TableProvider() = default;

protected:
    // Copies only the base, so both counters start at 0 in a clone, which then fills by itself.
    TableProvider(const TableProvider& prototype) : XMLProvider(prototype) {}
};

TEST(XMLProviderTest, FillsOnFirstUseAndRetriesAfterAFailure)
{
    auto* provider = new TableProvider;
    provider->failures = 1;
    EXPECT_FALSE(provider->IsLoaded());
    EXPECT_EQ(provider->GetText(1), UnicodeString()); // the failed fill gives nothing
    EXPECT_FALSE(provider->IsLoaded());
    EXPECT_EQ(provider->GetText(1), UnicodeString(u"<first/>"));
    EXPECT_EQ(provider->GetText(2), UnicodeString(u"<second/>"));
    EXPECT_EQ(provider->GetText(3), UnicodeString());
    // One failed fill and one good one; asking for the absent id 3 did not cause another.
    EXPECT_EQ(provider->fills, 2);

    Node* copy = provider->Clone();
    auto* clone = static_cast<TableProvider*>(copy);
    EXPECT_FALSE(clone->IsLoaded());
    EXPECT_EQ(clone->GetText(2), UnicodeString(u"<second/>"));
    copy->Release();
    provider->Release();
}

TEST(XMLProviderTest, MissingResourceGivesAnEmptyText)
{
    TableProvider* provider = new TableProvider;
    EXPECT_EQ(provider->LoadResourceText(u"NO_SUCH_TEMPLATE"), UnicodeString());
    provider->Release();
}

} // namespace
