#include "components/bdmenu/CDescriptor.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"

namespace {

std::unique_ptr<IDescriptor> NewBody(uint16_t tag)
{
    switch (tag) {
    case 0x05:
        return std::make_unique<CHDMVRegistrationDescriptor>();
    case 0x88:
        return std::make_unique<CHDMVCopyControlDescriptor>();
    case 0x63:
        return std::make_unique<CPartialTransportStreamDescriptor>();
    default:
        return nullptr;
    }
}

} // namespace

void CHDMVRegistrationDescriptor::Write(ByteSink& out) const
{
    out.Put32(format_identifier);
}

bool CHDMVRegistrationDescriptor::Read(MenuStreamReader& in, uint32_t descriptorLength)
{
    Reset();
    if (descriptorLength != 4) {
        return in.Skip(descriptorLength);
    }
    return in.Read32(format_identifier);
}

void CHDMVRegistrationDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.Value("format_identifier", format_identifier);
}

void CHDMVCopyControlDescriptor::Write(ByteSink& out) const
{
    out.Put16(CA_System_ID);
    for (uint8_t byte : private_data) {
        out.Put8(byte);
    }
}

bool CHDMVCopyControlDescriptor::Read(MenuStreamReader& in, uint32_t descriptorLength)
{
    Reset();
    if (descriptorLength == 0) {
        return true;
    }
    if (descriptorLength < 2) {
        return in.Skip(descriptorLength);
    }
    uint32_t id = 0;
    if (!in.Read16(id)) {
        return false;
    }
    CA_System_ID = static_cast<uint16_t>(id);
    for (uint32_t i = 2; i < descriptorLength; ++i) {
        uint32_t byte = 0;
        if (!in.Read8(byte)) {
            return false;
        }
        private_data.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

void CHDMVCopyControlDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.Value("CA_System_ID", CA_System_ID);
    xml.StartTag("Indexes");
    for (uint8_t byte : private_data) {
        xml.Value("Index", byte);
    }
    xml.EndTag("Indexes");
}

void CPartialTransportStreamDescriptor::Write(ByteSink& out) const
{
    out.Put24(0xC00000u + (peak_rate & 0x3FFFFFu));
    out.Put24(0xC00000u + (minimum_overall_smoothing_rate & 0x3FFFFFu));
    out.Put16(0xC000u + (maximum_overall_smoothing_buffer & 0x3FFFu));
}

bool CPartialTransportStreamDescriptor::Read(MenuStreamReader& in, uint32_t descriptorLength)
{
    Reset();
    if (descriptorLength != 8) {
        return in.Skip(descriptorLength);
    }
    uint32_t peak = 0;
    uint32_t minimum = 0;
    uint32_t buffer = 0;
    if (!in.Read24(peak) || !in.Read24(minimum) || !in.Read16(buffer)) {
        return false;
    }
    peak_rate = peak & 0x3FFFFF;
    minimum_overall_smoothing_rate = minimum & 0x3FFFFF;
    maximum_overall_smoothing_buffer = static_cast<uint16_t>(buffer & 0x3FFF);
    return true;
}

void CPartialTransportStreamDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.Value("peak_rate", peak_rate);
    xml.Value("minimum_overall_smoothing_rate", minimum_overall_smoothing_rate);
    xml.Value("maximum_overall_smoothing_buffer", maximum_overall_smoothing_buffer);
}

bool CDescriptorMain::Read(MenuStreamReader& in)
{
    uint32_t tag = 0;
    uint32_t length = 0;
    if (!in.Read8(tag) || !in.Read8(length)) {
        return false;
    }
    descriptor_tag = static_cast<uint16_t>(tag);
    descriptor_length = static_cast<uint16_t>(length);
    return true;
}

void CDescriptorMain::Reset()
{
    descriptor_tag = 0;
    descriptor_length = 0;
}

CDescriptor::CDescriptor(const CDescriptor& other) : main(other.main)
{
    body = NewBody(main.descriptor_tag);
    if (body && other.body) {
        body = other.body->Clone();
    }
}

CDescriptor& CDescriptor::operator=(const CDescriptor& other)
{
    if (this != &other) {
        CDescriptor copy(other);
        main = copy.main;
        body = std::move(copy.body);
    }
    return *this;
}

void CDescriptor::Write(ByteSink& out) const
{
    out.Put8(main.descriptor_tag);
    out.Put8(main.descriptor_length);
    if (body) {
        body->Write(out);
    }
}

bool CDescriptor::Read(MenuStreamReader& in)
{
    body.reset();
    if (!main.Read(in)) {
        return false;
    }
    body = NewBody(main.descriptor_tag);
    if (!body) {
        return in.Skip(main.descriptor_length);
    }
    return body->Read(in, main.descriptor_length);
}

void CDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("Descriptor");
    xml.Value("descriptor_tag", main.descriptor_tag);
    xml.Value("descriptor_length", main.descriptor_length);
    if (body) {
        body->WriteXml(xml);
    }
    xml.EndTag("Descriptor");
}
