#pragma once

// The effect catalogue: for each effect id of the timeline document, the element name under
// which the effect is written into the render-job XML ("ImageTransform-AdjustBrightness" ...).
// The document stores only ids, so the catalogue is read from id to name only.
//
// One process-wide table, created and filled by the model's global initialisation before any
// other model code runs and freed when that initialisation is undone; constant in between, so
// lookups from any thread need no lock.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace TimeLineEditing {

class EffectElementNames
{
public:
    EffectElementNames() = default;

    // Appends a row; it does not look for an existing id.
    void Register(LONG id, const UnicodeString& name);
    // The built-in rows (taken from the catalogue's data file at build time), in id order.
    void RegisterCatalogue();
    // The name of the first row with that id; empty when there is none.
    UnicodeString GetName(LONG id) const;
    int GetCount() const { return static_cast<int>(rows_.size()); }
    std::pair<LONG, UnicodeString> GetRow(int index) const;

private:
    std::vector<std::pair<LONG, UnicodeString>> rows_;
    // The first row of each id: a job names an effect for every clip that has one.
    std::unordered_map<LONG, size_t> firstRow_;
};

// Creates the process-wide catalogue with its built-in rows; a second call keeps the table
// there is. Called by the model's global initialisation.
void CreateEffectElementNames();
// Frees the process-wide catalogue; lookups then give the empty name.
void FreeEffectElementNames();
// The process-wide catalogue, null outside the global initialisation's lifetime.
const EffectElementNames* GetEffectElementNames();

// The element name of the effect id as a new string; empty for an id the catalogue does not
// hold (among them -1, the id of a new effect) and when there is no catalogue.
UnicodeString GetEffectElementName(LONG id);

} // namespace TimeLineEditing
