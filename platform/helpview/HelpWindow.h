#pragma once

// The help viewer's window: the pages of one help file in a text browser, with Back, Forward and
// Contents. Links between pages stay in the window; web and mail links go to the desktop's
// programs. A page the file lacks, or a file that cannot be read, shows a page saying so.

#include "platform/helpview/HelpFile.h"
#include "platform/win/Export.h"

#include <QMainWindow>

#include <string>

class QTextBrowser;

namespace HelpView {

class PLATFORM_API HelpWindow : public QMainWindow
{
public:
    explicit HelpWindow(const HelpTarget& target);

    // The page shown, as the file names it ("qiv-cutlane/index.htm"); empty on an error page.
    std::string CurrentPage() const;

private:
    void Show(const std::string& page, const std::string& fragment);
    void UpdateTitle();

    HelpFile file_;
    std::string fileName_;
    bool loaded_ = false;
    QTextBrowser* browser_ = nullptr;
};

} // namespace HelpView
