#pragma once

// The output profiles of the capture program, read from `profiles/captureprofiles.xml`: one
// profile object per `profile` element, of the class its output file type selects.
//
// Element (parent) and what it holds:
//   profileset (root)        ver: integer, default 0
//   profile (profileset)     name, description, comment, GUID: texts, default ""
//   videoinfo (profile)      filetype: the output file type; format: the serialised video format
//   audioinfo (profile)      format: the serialised audio format; none records video only
//   final_actions (profile)  final_action type="..." with target name="..." children
//   localization (profile)   locale xml:lang="..." with key elements (name ...); read only
//   AdditionalParam (profile) kept whole and written back unchanged
// A candidate is a child of the root with a `videoinfo` child; elements are found by their
// local name, the first of a name counts, and missing attributes take their defaults.

#include "capture/AVProfile.h"

#include "foundation/xml/XMLDocumentWrapper.h"

#include <memory>
#include <vector>

namespace PX3 {

class AVProfileList
{
public:
    class AVProfileItem
    {
    public:
        AVProfileItem(std::unique_ptr<AVProfile> profile, int tag) : Profile(std::move(profile)), Tag(tag) {}

        std::unique_ptr<AVProfile> Profile;
        // The document the item came from, so that Save writes one document's items back.
        int Tag;
    };

    // The prototype (optional, owned) serves file types the factory does not know.
    explicit AVProfileList(std::unique_ptr<AVProfile> prototype = nullptr);
    virtual ~AVProfileList();
    AVProfileList(const AVProfileList&) = delete;
    AVProfileList& operator=(const AVProfileList&) = delete;

    // Adds the profiles of the document with the tag; a profile that is unknown or does not
    // read is skipped. True when the list holds any item afterwards.
    virtual bool Load(XML::XMLDocumentWrapper document, int tag);
    // Replaces the document's content by a `profileset` of the items with the tag.
    virtual bool Save(XML::XMLDocumentWrapper document, int tag);
    // A new default profile of the class of the file type; null for an unknown type without a
    // prototype.
    virtual std::unique_ptr<AVProfile> CreateProfile(int fileType);

    // A missing or malformed file gives false and adds nothing.
    bool LoadFromFile(const UnicodeString& path, int tag);
    int GetCount() const { return static_cast<int>(Items.size()); }
    // Null outside [0, GetCount()); the list keeps ownership.
    AVProfile* GetProfile(int index) const;
    int GetVersion() const { return Version; }

private:
    std::vector<std::unique_ptr<AVProfileItem>> Items;
    std::unique_ptr<AVProfile> Prototype;
    int Version = 0;
};

} // namespace PX3
