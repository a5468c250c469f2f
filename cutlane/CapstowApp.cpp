#include "cutlane/CapstowApp.h"

#include "foundation/StringHelpers.h"

std::vector<UnicodeString> CapstowApp::QuotedArguments(const UnicodeString& mappingName) const
{
    using REZOVUZI::MakeQuotedString;
    return {MakeQuotedString(u"-filename"), MakeQuotedString(u"-sharememory:" + mappingName),
            MakeQuotedString(u"-noactions"), MakeQuotedString(u"-buttonclose:" + AppParameters.CloseCaption)};
}
