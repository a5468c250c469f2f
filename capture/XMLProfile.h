#pragma once

// The identity of a profile (name, description, comment, GUID) and its persistence in a
// `profile` element. The per-file-type profiles derive from it through LocalizedXMLProfile and
// AVProfile; the virtual operations below are the ones they override.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

#include <memory>

namespace PX3 {

class XMLProfile
{
public:
    XMLProfile();
    virtual ~XMLProfile();

    // A new default object of the same class, owned by the caller.
    virtual std::unique_ptr<XMLProfile> CreateNew() = 0;
    // The node exists and its local name is exactly "profile".
    virtual bool CanRead(const XML::XMLNodeWrapper& node);
    virtual bool CanWrite(const XML::XMLNodeWrapper& node);
    // The four attributes through the setters; a missing attribute gives the empty text.
    virtual bool Read(const XML::XMLNodeWrapper& node);
    // The four attributes, the name as GetName answers it.
    virtual bool Write(XML::XMLNodeWrapper& node);
    // Runs once after a successful Load.
    virtual void AfterRead();
    virtual void SetName(const UnicodeString& value);
    virtual void SetDescription(const UnicodeString& value);
    virtual void SetComment(const UnicodeString& value);
    virtual void SetGUID(const UnicodeString& value);
    virtual UnicodeString GetName();

    // CanRead, then Read, then AfterRead.
    bool Load(const XML::XMLNodeWrapper& node);
    // CanWrite, then Write.
    bool Save(XML::XMLNodeWrapper& node);

    const UnicodeString& GetDescription() const { return Description; }
    const UnicodeString& GetComment() const { return Comment; }
    // Kept and written as text, never parsed.
    const UnicodeString& GetGUID() const { return GUID; }

protected:
    UnicodeString Name;
    UnicodeString Description;
    UnicodeString Comment;
    UnicodeString GUID;
};

} // namespace PX3
