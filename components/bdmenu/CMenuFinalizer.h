#pragma once

// The menu finalizer: the stream files of a menu, loaded page by page from the finalizer XML,
// written one after another, or read back from a written stream and dumped.

#include "components/bdmenu/CM2TSMenuFile.h"

#include <string>
#include <vector>

namespace BluRayMenu {

class CMenuFinalizer
{
public:
    // Loads every `MenuPage` below the document element. Loading stops at the first page that
    // cannot be assembled; the pages before it are kept and GetError names the failed page.
    // False only when the text does not load or has no `MenuPage` list.
    bool LoadXml(const std::u16string& xml);
    // Writes every file under its name; false at the first file that cannot be created or
    // written completely.
    bool Build();
    // Replaces the files by the one stream read from path.
    bool ReadFile(const std::u16string& path);
    // Dumps the first file as XML; does nothing without files. False when the dump cannot be
    // written.
    bool DumpFirstFile(const std::u16string& path) const;

    const std::vector<CM2TSMenuFile>& GetFiles() const { return files_; }
    const std::string& GetError() const { return error_; }

private:
    std::vector<CM2TSMenuFile> files_;
    std::string error_;
};

} // namespace BluRayMenu
