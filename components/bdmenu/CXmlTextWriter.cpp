#include "components/bdmenu/CXmlTextWriter.h"

#include <charconv>

void CXmlTextWriter::StartTag(const char* name, bool hasAttributes)
{
    text_ += '<';
    text_ += name;
    if (!hasAttributes) {
        text_ += '>';
    }
}

void CXmlTextWriter::EndTag(const char* name)
{
    text_ += "</";
    text_ += name;
    text_ += '>';
}

void CXmlTextWriter::Value(const char* name, uint64_t value)
{
    StartTag(name);
    text_ += std::to_string(value);
    EndTag(name);
}

void CXmlTextWriter::SignedValue(const char* name, int64_t value)
{
    StartTag(name);
    text_ += std::to_string(value);
    EndTag(name);
}

void CXmlTextWriter::RealValue(const char* name, double value)
{
    // Locale-free, six decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    StartTag(name);
    text_.append(text, result.ptr);
    EndTag(name);
}
