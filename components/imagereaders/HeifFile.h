#pragma once

// What the HEIF reader knows of one file: its name, major brand, primary item, the item table
// and the reference table. `load` reads the whole file into memory and walks its boxes; the
// image component asks for items and references and never touches boxes itself.

#include "components/imagereaders/HeifItem.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ReferenceEntry
{
    uint32_t fromItemId = 0;
    std::vector<uint32_t> toItemIds;
};

class HeifFile
{
public:
    HeifFile();

    // True when the name ends in "heic", "HEIC", "heif" or "HEIF" and the file starts with a
    // file type box whose major brand is accepted. Raises nothing.
    bool probe(const std::u16string& fileName) const;
    // False, leaving the model as it was, when the file is refused or damaged; a damaged file
    // never reads outside its bytes.
    bool load(const std::u16string& fileName);
    // The walk of `load` over bytes already in memory (no probe): the seam for parsing tests.
    bool loadStorage(std::vector<uint8_t> bytes, const std::u16string& fileName);
    // Forgets the current file; the accepted brands stay.
    void clear();

    bool findItem(uint32_t id, HeifItem& item) const;
    std::vector<uint32_t> itemIds() const;
    uint32_t primaryItemId() const { return primaryItemId_; }
    const std::map<std::string, ReferenceEntry>& references() const { return references_; }
    // The first reference of `type` from `fromItemId`, among all references of the file (the
    // reference table keeps only the first of each type).
    bool findReference(const std::string& type, uint32_t fromItemId, ReferenceEntry& entry) const;
    const std::string& majorBrand() const { return majorBrand_; }
    const std::u16string& fileName() const { return fileName_; }

    // Files above this size are refused rather than read into memory.
    static constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

private:
    std::u16string fileName_;
    std::string majorBrand_;
    uint32_t primaryItemId_ = 0;
    std::map<uint32_t, HeifItem> items_;
    std::map<std::string, ReferenceEntry> references_;
    std::vector<std::pair<std::string, ReferenceEntry>> allReferences_;
    std::set<std::string> acceptedBrands_;
};
