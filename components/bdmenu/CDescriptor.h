#pragma once

// Descriptors of the program map and selection information tables: a header (tag, length) and
// a body of the kind the tag names.

#include <cstdint>
#include <memory>
#include <vector>

class ByteSink;
class CXmlTextWriter;
class MenuStreamReader;

class IDescriptor
{
public:
    virtual ~IDescriptor() = default;
    virtual void Reset() = 0;
    virtual void Write(ByteSink& out) const = 0;
    virtual bool Read(MenuStreamReader& in, uint32_t descriptorLength) = 0;
    virtual void WriteXml(CXmlTextWriter& xml) const = 0;
    virtual std::unique_ptr<IDescriptor> Clone() const = 0;
};

// Tag 0x05.
class CHDMVRegistrationDescriptor : public IDescriptor
{
public:
    void Reset() override { format_identifier = 0; }
    void Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in, uint32_t descriptorLength) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    std::unique_ptr<IDescriptor> Clone() const override
    {
        return std::make_unique<CHDMVRegistrationDescriptor>(*this);
    }

    uint32_t format_identifier = 0;
};

// Tag 0x88.
class CHDMVCopyControlDescriptor : public IDescriptor
{
public:
    void Reset() override
    {
        CA_System_ID = 0;
        private_data.clear();
    }
    void Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in, uint32_t descriptorLength) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    std::unique_ptr<IDescriptor> Clone() const override
    {
        return std::make_unique<CHDMVCopyControlDescriptor>(*this);
    }

    uint16_t CA_System_ID = 0;
    std::vector<uint8_t> private_data;
};

// Tag 0x63.
class CPartialTransportStreamDescriptor : public IDescriptor
{
public:
    void Reset() override { *this = CPartialTransportStreamDescriptor(); }
    void Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in, uint32_t descriptorLength) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    std::unique_ptr<IDescriptor> Clone() const override
    {
        return std::make_unique<CPartialTransportStreamDescriptor>(*this);
    }

    uint32_t peak_rate = 0;
    uint32_t minimum_overall_smoothing_rate = 0;
    uint16_t maximum_overall_smoothing_buffer = 0;
};

class CDescriptorMain
{
public:
    virtual ~CDescriptorMain() = default;
    virtual bool Read(MenuStreamReader& in);
    virtual void Reset();

    uint16_t descriptor_tag = 0;
    uint16_t descriptor_length = 0;
};

class CDescriptor
{
public:
    CDescriptor() = default;
    // A copy gets a new body of the kind its tag names (none for other tags).
    CDescriptor(const CDescriptor& other);
    CDescriptor& operator=(const CDescriptor& other);
    virtual ~CDescriptor() = default;

    virtual void Write(ByteSink& out) const;
    // Reads the header and the body its tag names; other tags are skipped and keep no body.
    virtual bool Read(MenuStreamReader& in);
    void WriteXml(CXmlTextWriter& xml) const;

    CDescriptorMain main;
    std::unique_ptr<IDescriptor> body;
};
