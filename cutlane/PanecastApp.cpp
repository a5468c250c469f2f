#include "cutlane/PanecastApp.h"

#include "foundation/StringHelpers.h"

std::vector<UnicodeString> PanecastApp::QuotedArguments(const UnicodeString& mappingName) const
{
    // The switch and the folder form one argument: a recorder reads "-folder:" immediately
    // followed by the folder. Quoting the two apart ("-folder:""<folder>") would put a literal
    // quote into that argument under the command-line rules processes are started with.
    using REZOVUZI::MakeQuotedString;
    return {MakeQuotedString(u"-sharememory:" + mappingName),
            MakeQuotedString(u"-folder:" + AppParameters.Folder)};
}
