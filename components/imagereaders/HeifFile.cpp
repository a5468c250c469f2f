/*
 * Turns a HEIF file into in-memory tables of items and references. load runs probe as a cheap
 * check on the name and first bytes, reads the whole file and passes the bytes to loadStorage,
 * which parses the boxes, joins item entries with their data and properties by item id, and
 * replaces the members at the end. Standard exceptions from parsing or reading are caught there
 * and become false. findItem, itemIds and findReference then hand out copies from the stored
 * tables.
 */
#include "components/imagereaders/HeifFile.h"

#include "components/imagereaders/HeifBoxes.h"
#include "components/imagereaders/StreamReader.h"

#include "platform/win/WinString.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Closes the file on every way out, exceptions included. unique_ptr does not call its deleter for
// a null pointer, so a failed fopen does not reach fclose.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened. Binary mode keeps the Windows C runtime from translating
// line ends, which would shift the offsets stored in the boxes.
FilePtr OpenForReading(const std::u16string& fileName)
{
    return FilePtr(std::fopen(Platform::Utf16ToUtf8(fileName).c_str(), "rb"));
}

// The whole file; empty when it cannot be opened. Throws for a file above the size limit.
std::vector<uint8_t> ReadWholeFile(const std::u16string& fileName)
{
    std::vector<uint8_t> bytes;
    FilePtr file = OpenForReading(fileName);
    if (!file) {
        return bytes;
    }
    // Seeking to the end lets ftell give the size. The limit is tested before resize, so an
    // oversized file costs no memory, and rewind is needed for fread to start at the first byte.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        throw std::runtime_error("HeifFile: the file cannot be measured");
    }
    long size = std::ftell(file.get());
    if (size < 0 || static_cast<uint64_t>(size) > HeifFile::kMaxFileSize) {
        throw std::runtime_error("HeifFile: the file is too large");
    }
    std::rewind(file.get());
    bytes.resize(static_cast<size_t>(size));
    // An empty file skips fread, and a short read is an error rather than a partly filled buffer.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw std::runtime_error("HeifFile: the file cannot be read");
    }
    return bytes;
}

} // namespace

// Brands are compared with exact case, in the four-character form that BoxTypeString gives.
HeifFile::HeifFile() : acceptedBrands_{"heic", "mif1", "heis", "mif2", "msf1"} {}

bool HeifFile::probe(const std::u16string& fileName) const
{
    // For a shorter name size() - 4 would wrap to a huge start and substr would throw, outside the
    // try block below.
    if (fileName.size() < 4) {
        return false;
    }
    std::u16string_view end = std::u16string_view(fileName).substr(fileName.size() - 4);
    if (end != u"heic" && end != u"HEIC" && end != u"HEIF" && end != u"heif") {
        return false;
    }
    FilePtr file = OpenForReading(fileName);
    if (!file) {
        return false;
    }
    // 24 bytes are enough even after a 64-bit size: 16 of header, 4 of major brand and 4 of minor
    // version. In a shorter file the missing bytes stay 0xFF, so a brand that is cut off does not
    // match an accepted one.
    std::vector<uint8_t> head(24, 0xFF);
    std::fread(head.data(), 1, head.size(), file.get());
    try {
        StreamReader reader(std::move(head));
        FileType ftyp;
        ftyp.parse(reader);
        return acceptedBrands_.count(BoxTypeString(ftyp.major_brand)) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool HeifFile::load(const std::u16string& fileName)
{
    if (!probe(fileName)) {
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(fileName);
    } catch (const std::exception&) {
        return false;
    }
    return loadStorage(std::move(bytes), fileName);
}

// One reader keeps the bytes for the whole call. It is first walked box by box, then repositioned
// to fetch item data by offset from the start of the file.
bool HeifFile::loadStorage(std::vector<uint8_t> bytes, const std::u16string& fileName)
{
    try {
        StreamReader file(std::move(bytes));
        FileType ftyp;
        MetaData meta;
        // The two boxes may come in either order. Other top-level boxes are stepped over here, and
        // coded data inside them is reached later through the item locations.
        while (file.bytesLeft() > 0) {
            uint32_t type = 0;
            StreamReader box = file.readSubAtom(type);
            if (type == BoxType("ftyp")) {
                ftyp.parse(box);
            } else if (type == BoxType("meta")) {
                meta.parse(box);
            }
        }

        std::map<std::string, ReferenceEntry> references;
        std::vector<std::pair<std::string, ReferenceEntry>> allReferences;
        for (const ItemReference& reference : meta.itemReference.references) {
            ReferenceEntry entry{reference.from_item_ID, reference.to_item_IDs};
            // The map gets its copy before the entry is moved into the list; in the other order it
            // would receive an emptied id list. With two "thmb" references the map keeps the first
            // and the list keeps both.
            references.emplace(BoxTypeString(reference.type), entry);
            allReferences.emplace_back(BoxTypeString(reference.type), std::move(entry));
        }

        // Only the first extent of each item is read, from the file's own bytes.
        std::map<uint32_t, std::vector<uint8_t>> itemData;
        for (const auto& [id, location] : meta.itemLocation.items) {
            std::vector<uint8_t> bytes;
            if (!location.extents.empty()) {
                const ItemLocationExtent& extent = location.extents.front();
                uint64_t offset = location.base_offset + extent.extent_offset;
                // Unsigned addition wraps on overflow, and a wrapped sum is smaller than either
                // operand. Without this test a huge offset could pass for a small one inside the
                // file.
                if (offset < location.base_offset) {
                    return false;
                }
                file.setPosition(offset);
                file.read8BitsArray(bytes, extent.extent_length);
            }
            itemData.emplace(id, std::move(bytes));
        }

        const ItemPropertyContainer& container = meta.itemProperties.container;
        const ItemPropertyAssociation* association = meta.itemProperties.associationBoxes.empty()
                                                         ? nullptr
                                                         : &meta.itemProperties.associationBoxes.front();
        std::map<uint32_t, HeifItem> items;
        // The item entries decide which items exist: data or associations for an id without an
        // entry are dropped, and an entry without a location gets empty data.
        for (const auto& [id, entry] : meta.itemInformation.entries) {
            HeifItem item;
            item.id = id;
            item.type = BoxTypeString(entry.item_type);
            if (auto data = itemData.find(id); data != itemData.end()) {
                item.data = std::move(data->second);
            }
            if (association) {
                if (auto list = association->associations.find(id); list != association->associations.end()) {
                    for (const PropertyAssociationEntry& a : list->second) {
                        auto property = container.properties.find(a.property_index);
                        if (property == container.properties.end()) {
                            break;
                        }
                        // The container knows properties by number, so the kind that serves as the
                        // item's key has to be read from the box's own header.
                        StreamReader header(property->second);
                        item.properties.emplace(BoxTypeString(readBoxHeader(header).type), property->second);
                    }
                }
            }
            items.emplace(id, std::move(item));
        }

        // A successful load replaces what an earlier file left, so items of two files never mix.
        fileName_ = fileName;
        majorBrand_ = BoxTypeString(ftyp.major_brand);
        primaryItemId_ = meta.primaryItem.item_ID;
        references_ = std::move(references);
        allReferences_ = std::move(allReferences);
        items_ = std::move(items);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void HeifFile::clear()
{
    fileName_.clear();
    majorBrand_.clear();
    primaryItemId_ = 0;
    items_.clear();
    references_.clear();
    allReferences_.clear();
}

// Scans the full list in file order, because references_ holds a single entry per type and that
// one may start from another item. entry is left untouched when nothing matches.
bool HeifFile::findReference(const std::string& type, uint32_t fromItemId, ReferenceEntry& entry) const
{
    for (const auto& [kind, reference] : allReferences_) {
        if (kind == type && reference.fromItemId == fromItemId) {
            entry = reference;
            return true;
        }
    }
    return false;
}

std::vector<uint32_t> HeifFile::itemIds() const
{
    // Ids come out in ascending order, as the map holds them, and not in file order.
    std::vector<uint32_t> ids;
    for (const auto& entry : items_) {
        ids.push_back(entry.first);
    }
    return ids;
}

// Copies the item together with its coded bytes, so the caller's copy outlasts a later load or
// clear. item is left untouched when the id is unknown.
bool HeifFile::findItem(uint32_t id, HeifItem& item) const
{
    auto it = items_.find(id);
    if (it == items_.end()) {
        return false;
    }
    item = it->second;
    return true;
}
