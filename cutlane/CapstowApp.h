#pragma once

// Launching the capture program: it is started with "-filename", the mapping's name, "-noactions"
// and the caption of its close button, and hands the captured files back (HandBackProgram).

#include "cutlane/HandBackProgram.h"

inline constexpr char16_t CapstowRegistryKey[] = u"Software\\Orbelle\\Capstow\\";

class CapstowApp : public HandBackProgram
{
public:
    struct Parameters
    {
        UnicodeString MappingName = u"SHAREMEMORY";
        UnicodeString CloseCaption = u"Close";
    };
    Parameters AppParameters;

protected:
    UnicodeString RegistryKey() const override { return CapstowRegistryKey; }
    UnicodeString BaseMappingName() const override { return AppParameters.MappingName; }
    std::vector<UnicodeString> QuotedArguments(const UnicodeString& mappingName) const override;
};
