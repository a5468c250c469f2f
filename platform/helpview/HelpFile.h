#pragma once

// A help file as the help viewer reads it: named pages of HTML text, packed at build time from
// resources/help/<Program>/ (PackHelp.cmake describes the layout), or a compiled HTML Help file
// of another program (read through chmlib: every file it holds is a page, its title and default
// topic come from its "#SYSTEM" records); and the viewer's argument "<file>[::/<page>]" that
// names a file and one of its pages.

#include "platform/win/Export.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace HelpView {

class PLATFORM_API HelpFile
{
public:
    // False, leaving the file empty, when path cannot be read or is neither a help file of ours
    // nor a compiled HTML Help file (a page running past the end of the file, or one that cannot
    // be decompressed, counts as damage, not as a shorter page).
    bool Load(const std::string& path);

    const std::string& Title() const { return title_; }
    // Page names as the file holds them, in its order.
    const std::vector<std::string>& PageNames() const { return names_; }
    // The page of that name; letter case and a leading '/' do not matter, as in help links.
    // Null when the file has no such page.
    const std::string* Page(std::string_view name) const;

    // The start page: a compiled file's default topic when it has that page, else "index.htm"
    // when the file has it, else its first page; empty without pages.
    std::string StartPage() const;

private:
    bool LoadCompiled(const std::string& path);

    std::string title_;
    std::string startPage_; // a compiled file's default topic
    std::vector<std::string> names_;
    std::map<std::string, std::string> pages_; // by lower-case name
};

struct HelpTarget
{
    std::string file;
    std::string page;     // without a leading '/'; empty for the start page
    std::string fragment; // after '#', empty without one
};

// "<file>[::<topic>]", also as a help link "mk:@MSITStore:<file>::/<page>"; the topic's page
// may carry "#fragment".
PLATFORM_API HelpTarget ParseHelpTarget(std::string_view argument);

} // namespace HelpView
