#include "components/bdmenu/CXmlTextWriter.h"

#include <charconv>

void CXmlTextWriter::StartTag(const char* name, bool hasAttributes)
{
    m_text += '<';
    m_text += name;
    if (!hasAttributes) {
        m_text += '>';
    }
}

void CXmlTextWriter::EndTag(const char* name)
{
    m_text += "</";
    m_text += name;
    m_text += '>';
}

void CXmlTextWriter::Value(const char* name, uint64_t value)
{
    StartTag(name);
    m_text += std::to_string(value);
    EndTag(name);
}

void CXmlTextWriter::SignedValue(const char* name, int64_t value)
{
    StartTag(name);
    m_text += std::to_string(value);
    EndTag(name);
}

void CXmlTextWriter::RealValue(const char* name, double value)
{
    // Locale-free, six decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    StartTag(name);
    m_text.append(text, result.ptr);
    EndTag(name);
}
