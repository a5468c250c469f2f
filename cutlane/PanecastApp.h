#pragma once

// Launching the screen recorder: it is started with the mapping's name and the folder for its
// recordings, and hands the recorded files back (HandBackProgram).

#include "cutlane/HandBackProgram.h"

inline constexpr char16_t PanecastRegistryKey[] = u"Software\\Orbelle\\Panecast\\";

class PanecastApp : public HandBackProgram
{
public:
    struct Parameters
    {
        UnicodeString MappingName = u"SHAREMEMORY";
        UnicodeString Folder;
    };
    Parameters AppParameters;

protected:
    UnicodeString RegistryKey() const override { return PanecastRegistryKey; }
    UnicodeString BaseMappingName() const override { return AppParameters.MappingName; }
    std::vector<UnicodeString> QuotedArguments(const UnicodeString& mappingName) const override;
};
