#pragma once

// The XML-driven DVD menu object (QivScriptedDiscMenus.h describes what it does). Threaded loads
// and builds run on one worker and fire their events from it.

#include "suite/QivDiscMenus3/QivDiscMenus3.h"
#include "suite/QivScriptedDiscMenus/DvdMenuPicture.h"
#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"
#include "suite/QivScriptedDiscMenus/DvdMenuVob.h"
#include "suite/QivScriptedDiscMenus/QivScriptedDiscMenus.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CXmlDVDMenu : public Com::ComObject<Com::DispatchImpl<IXmlDVDMenu>, Com::ConnectionPointContainer>
{
public:
    CXmlDVDMenu();

    HRESULT STDMETHODCALLTYPE OpenXML(BSTR xml, LONG mode, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Build(BSTR folder, LONG mode, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;

protected:
    ~CXmlDVDMenu() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    void Load(const std::u16string& xml);
    void RunBuild(const std::u16string& folder);
    // Waits while paused; true when the job is to stop.
    bool Checkpoint();
    void Fail(const std::u16string& text);

    Com::ConnectionPoint events_;
    Com::ComPtr<IDVDMenuAdvanced4> control_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> pages_{0};
    // The loaded menu (written by the loading job, read by the build job, which never overlap).
    QivScriptedDiscMenus::MenuInfo menu_;
    // What each loaded page's picture is made of.
    std::vector<QivScriptedDiscMenus::PageSource> sources_;
    // What each mask button of each loaded page does (as `buttons` of its page, in order): its
    // neighbours' indexes on the page (-1 none) and its action.
    struct ButtonNavigation
    {
        int up = -1, down = -1, left = -1, right = -1;
        std::u16string action; // "page", "chapter" or empty
        int link = -1;         // the page, or the chapter
        int title = -1;        // the title set of a chapter
    };
    std::vector<std::vector<ButtonNavigation>> navigation_;
    // The menu pages of title set n (1 the first) of the folder being built, as indexes of the
    // loaded pages; [0] is empty.
    std::vector<std::vector<int>> titleSetPages_;
    // The menus' pages with their buttons' commands: the video manager's (titleSet 0) or a
    // title set's (its pages titleSetPages_[titleSet]).
    std::vector<QivScriptedDiscMenus::DvdMenuPage>
    MenuPages(int titleSet, const std::vector<QivScriptedDiscMenus::DvdTitleEntry>& titles) const;
    // Writes the title sets' menu streams and tables; empty when done, otherwise what failed.
    std::string BuildTitleSetMenus(const std::string& folder);
};
