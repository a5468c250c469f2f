/*
 * Maps effect ids to element names through a vector of rows and an index from each id to its first
 * row. CreateEffectElementNames fills one shared table, which the free lookup function reads until
 * FreeEffectElementNames; outside that span a lookup gives an empty string.
 */
#include "timeline/model/EffectElementNames.h"

namespace TimeLineEditing {

namespace {

struct CatalogueRow
{
    LONG id;
    const char16_t* name;
};

constexpr CatalogueRow catalogueRows[] = {
#include "EffectElementNamesTable.inc"
};

// Constant-initialised, so it exists before any static constructor runs.
EffectElementNames* gEffectElementNames = nullptr;

} // namespace

void EffectElementNames::Register(LONG id, const UnicodeString& name)
{
    rows_.emplace_back(id, name);
    // emplace leaves an existing entry alone, so with 7 registered as A and then as B both rows
    // are counted while GetName(7) gives A.
    firstRow_.emplace(id, rows_.size() - 1);
}

void EffectElementNames::RegisterCatalogue()
{
    rows_.reserve(rows_.size() + std::size(catalogueRows));
    for (const CatalogueRow& row : catalogueRows) {
        Register(row.id, UnicodeString(row.name));
    }
}

UnicodeString EffectElementNames::GetName(LONG id) const
{
    auto found = firstRow_.find(id);
    return found != firstRow_.end() ? rows_[found->second].second : UnicodeString();
}

std::pair<LONG, UnicodeString> EffectElementNames::GetRow(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return {0, UnicodeString()};
    }
    return rows_[static_cast<size_t>(index)];
}

void CreateEffectElementNames()
{
    if (gEffectElementNames) {
        return;
    }
    auto* table = new EffectElementNames();
    table->RegisterCatalogue();
    // Set only after filling, so a non-null pointer means the rows are in.
    gEffectElementNames = table;
}

void FreeEffectElementNames()
{
    delete gEffectElementNames;
    gEffectElementNames = nullptr;
}

const EffectElementNames* GetEffectElementNames()
{
    return gEffectElementNames;
}

UnicodeString GetEffectElementName(LONG id)
{
    return gEffectElementNames ? gEffectElementNames->GetName(id) : UnicodeString();
}

} // namespace TimeLineEditing
