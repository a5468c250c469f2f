#pragma once

// The XML text writer of the stream dumps: elements only, no white space between them.

#include <cstdint>
#include <string>

class CXmlTextWriter
{
public:
    // Without attributes the start tag is closed at once.
    void StartTag(const char* name, bool hasAttributes = false);
    void EndTag(const char* name);
    void Value(const char* name, uint64_t value);
    void SignedValue(const char* name, int64_t value);
    void RealValue(const char* name, double value);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
