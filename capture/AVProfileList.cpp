/*
 * Turns profile documents into a list of owned profile objects and writes them back. Load asks
 * CreateProfile for an object of the class the file type selects, lets that object read its own
 * element and appends it with the caller's tag; Save writes back the items whose tag matches. Load
 * adds to the list and does not clear it, so several documents can share one list. They also share
 * one Version, which the latest document with a valid root sets.
 */
#include "capture/AVProfileList.h"

#include "capture/AMVProfile.h"
#include "capture/AVIProfile.h"
#include "capture/BluRayProfile.h"
#include "capture/DPGProfile.h"
#include "capture/DVDProfile.h"
#include "capture/GIFProfile.h"
#include "capture/MKVProfile.h"
#include "capture/MPEG2Profile.h"
#include "capture/MTVProfile.h"
#include "capture/ProfileAttributeReaders.h"
#include "capture/ProfileXmlText.h"
#include "capture/QTProfile.h"
#include "capture/RMProfile.h"
#include "capture/SWFProfile.h"
#include "capture/TSProfile.h"
#include "capture/WMVProfile.h"
#include "capture/WebMProfile.h"

namespace PX3 {

AVProfileList::AVProfileList(std::unique_ptr<AVProfile> prototype) : Prototype(std::move(prototype)) {}

AVProfileList::~AVProfileList()
{
    Prototype.reset();
    Items.clear();
}

bool AVProfileList::Load(XML::XMLDocumentWrapper document, int tag)
{
    if (!document.IsValid()) {
        return false;
    }
    try {
        XML::XMLNodeWrapper root = document.GetRootNode();
        if (!Detail::IsNamed(root, u"profileset")) {
            return false;
        }
        // The version is taken before any profile is read, so it changes even when no child is
        // accepted, and Save writes it whatever the tag.
        Version = ReadIntAttribute(root, u"ver", 0);
        int count = root.GetNodesCount();
        for (int i = 0; i < count; ++i) {
            XML::XMLNodeWrapper child = root.GetNode(i);
            XML::XMLNodeWrapper videoInfo = child.FindNode(u"videoinfo");
            if (!videoInfo.IsValid()) {
                continue;
            }
            // The class must be known before the element can be read. A missing `filetype` gives
            // 0, which no case takes, so such a profile depends on the prototype.
            std::unique_ptr<AVProfile> profile = CreateProfile(ReadIntAttribute(videoInfo, u"filetype", 0));
            if (!profile) {
                continue;
            }
            if (profile->Load(child)) {
                Items.push_back(std::make_unique<AVProfileItem>(std::move(profile), tag));
            }
        }
    } catch (...) {
        // The profiles loaded so far stay usable.
    }
    return !Items.empty();
}

bool AVProfileList::Save(XML::XMLDocumentWrapper document, int tag)
{
    if (!document.IsValid()) {
        return false;
    }
    try {
        // The old content is gone from here on, so a false from the catch can leave the document
        // empty or partly written.
        document.Clear();
        XML::XMLNodeWrapper root = document.AppendNode(u"profileset");
        root.SetAttributeValue(u"ver", Version);
        for (const auto& item : Items) {
            // Items with tags 1, 2, 1 saved with tag 1 give the first and third, in list order.
            if (item->Tag != tag) {
                continue;
            }
            XML::XMLNodeWrapper element = root.AppendNode(u"profile");
            if (element.IsValid()) {
                item->Profile->Save(element);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

std::unique_ptr<AVProfile> AVProfileList::CreateProfile(int fileType)
{
    // Types that share a class get the same default object, as the number is not passed on. For
    // 26, BluRayProfile starts as 27 and takes 26 only in its Read.
    switch (fileType) {
    case 1:
        return std::make_unique<AVIProfile>();
    case 2:
    case 12:
        return std::make_unique<MPEG2Profile>();
    case 3:
        return std::make_unique<WMVProfile>();
    case 4:
        return std::make_unique<RMProfile>();
    case 5:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        return std::make_unique<QTProfile>();
    case 7:
    case 10:
    case 49:
        return std::make_unique<SWFProfile>();
    case 8:
        return std::make_unique<MKVProfile>();
    case 11:
        return std::make_unique<DVDProfile>();
    case 26:
    case 27:
        return std::make_unique<BluRayProfile>();
    case 28:
        return std::make_unique<TSProfile>();
    case 29:
        return std::make_unique<AMVProfile>();
    case 31:
        return std::make_unique<MTVProfile>();
    case 33:
        return std::make_unique<DPGProfile>();
    case 50:
        return std::make_unique<GIFProfile>();
    case 55:
        return std::make_unique<WebMProfile>();
    default:
        break;
    }
    if (!Prototype) {
        return nullptr;
    }
    std::unique_ptr<XMLProfile> created = Prototype->CreateNew();
    // Ownership moves only after the cast succeeds; otherwise `created` still destroys the object.
    if (auto* profile = dynamic_cast<AVProfile*>(created.get())) {
        created.release();
        return std::unique_ptr<AVProfile>(profile);
    }
    return nullptr;
}

bool AVProfileList::LoadFromFile(const UnicodeString& path, int tag)
{
    try {
        XML::XMLDocumentWrapper document;
        document.Load(path.c_str());
        return Load(document, tag);
    } catch (...) {
        return false;
    }
}

AVProfile* AVProfileList::GetProfile(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return Items[static_cast<size_t>(index)]->Profile.get();
}

} // namespace PX3
