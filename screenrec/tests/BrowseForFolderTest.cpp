// The folder browser's callback for the settings' folders: the start folder selected, the status
// text, and the fixed-disk variant's refusals.

#include "screenrec/BrowseForFolder.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WatchedDialog : public TBrowseFolderDialog
{
public:
    std::vector<std::string> calls;
    void EnableOK(bool enabled) override { calls.push_back(enabled ? "ok on" : "ok off"); }
    void SetStatusText(const UnicodeString& text) override { calls.push_back("status " + text.ToUtf8()); }
    void SetSelection(const UnicodeString& path) override { calls.push_back("select " + path.ToUtf8()); }
    void SetTopMost() override { calls.push_back("top"); }
};

} // namespace

TEST(BrowseForFolder, TheCallbackSelectsTheStartAndShowsOrRefusesEachSelection)
{
    TestSupport::ScratchFolder scratch("browse");
    const std::string folder = scratch.Path().string();
    const UnicodeString existing(folder.c_str());
    const UnicodeString missing = existing + u"/missing";
    struct Case
    {
        const char* what;
        TBrowseFolderEvent event;
        UnicodeString path, start;
        bool fixed;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"start selected", bfeInitialized, u"", existing, false, {"select " + folder}},
        {"no start", bfeInitialized, u"", u"", true, {}},
        {"plain shows any path", bfeSelChanged, missing, u"", false, {"status " + folder + "/missing"}},
        {"plain shows an empty path", bfeSelChanged, u"", u"", false, {"status "}},
        {"fixed: missing folder", bfeSelChanged, missing, u"", true, {"ok off"}},
        {"fixed: no file-system path", bfeSelChanged, u"", u"", true, {"ok off"}},
    };
    for (const Case& c : cases) {
        WatchedDialog dialog;
        BrowseForFolderEvent(dialog, c.event, c.path, c.start, c.fixed);
        EXPECT_EQ(c.calls, dialog.calls) << c.what;
    }
    // An existing folder on this machine's disk: shown and OK enabled, unless its drive is
    // neither fixed nor a RAM disk (a network or removable scratch folder).
    WatchedDialog dialog;
    BrowseForFolderEvent(dialog, bfeSelChanged, existing, u"", true);
    ASSERT_FALSE(dialog.calls.empty());
    if (dialog.calls.back() == "ok on") {
        EXPECT_EQ((std::vector<std::string>{"status " + folder, "ok on"}), dialog.calls);
    }
}
