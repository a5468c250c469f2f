#pragma once

// Reads an XML movie description into a Movie: the root's frame geometry, then the sections
// "shapes", "background", "library", "buttons", "places" and "actions" in document order.
// Items that cannot be built are dropped silently; names are compared case-sensitively.

#include "components/swf/Movie.h"

#include "components/shared/CXmlNode.h"

#include "platform/swf/FSColor.h"

#include <optional>

namespace Core::Reelmint {

class MovieDescriptionReader
{
public:
    explicit MovieDescriptionReader(Movie& movie) : movie_(movie) {}

    // False when the root's width, height, frame rate or frame count is not above 0 or more than
    // a movie can hold (nothing is read then), or when a position or size inside it is.
    bool Read(const XmlUtils::CXmlNode& root, EventsMessenger* messenger);

    // Number texts as the C runtime's _wtoi and _wtof read them.
    static int ToInt(const std::u16string& text);
    static double ToReal(const std::u16string& text);
    // The element's colour ("color" as AARRGGBB hexadecimal, else "r", "g", "b", "a"); alpha
    // starts at `alpha` when "a" is not given.
    static std::optional<transform::FSColor> ReadColor(const XmlUtils::CXmlNode& node, int alpha);

private:
    // Pixels as twips; a value outside what the file can hold marks the description refused.
    int Twips(long long pixels);
    int Twips(const std::u16string& text) { return Twips(ToInt(text)); }

    void ReadShape(const XmlUtils::CXmlNode& node);
    void ReadImage(const XmlUtils::CXmlNode& node);
    void ReadVideo(const XmlUtils::CXmlNode& node);
    void ReadButton(const XmlUtils::CXmlNode& node);
    void ReadPlace(const XmlUtils::CXmlNode& node);
    void ReadAction(const XmlUtils::CXmlNode& node);

    Movie& movie_;
    bool refused_ = false;
};

} // namespace Core::Reelmint
