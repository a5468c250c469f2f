#pragma once

// The commands of the main window's "Help" menu: the help itself, the maker's home and support
// pages, the prepared support mail and the three social-network pages. The window's handlers
// (aHelpExecute, aHomePageExecute, aSupportPageExecute, aEmailExecute and the three pictures'
// clicks) call these in one line each. Pages and the mail open through the shell's "open"
// (xdg-open from an argument vector) without waiting; no result is examined and nothing is
// reported. The registry values read here (HKEY_LOCAL_MACHINE) are read at each use.

#include "platform/lang/TsiLang.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

namespace HelpCommands {

// The help topic of the main window.
inline constexpr char16_t kMainHelpTopic[] = u"/qiv-cutlane/index";

// With help type 3 the online page "<topic>.aspx" in the language of the store's active
// language; when that cannot be opened (or another type) the local help's "<topic>.htm".
void ShowHelp(HWND owner, const TsiLang* lang, const UnicodeString& topic = kMainHelpTopic);

// "IHome" (HKEY_LOCAL_MACHINE program key), the built-in home page when missing, through
// HomePageAddress.
void OpenHomePage();
// An address on the maker's web domain gets "SRC=InProductHomePage_CL", after "&" when it
// already holds a "?", else after "?"; any other address is kept unchanged.
UnicodeString HomePageAddress(const UnicodeString& address);
// "ISupport" (HKEY_LOCAL_MACHINE program key), the built-in support page when missing.
void OpenSupportPage();
// "ESupport" (HKEY_LOCAL_MACHINE suite key): a mail address (it holds "@") gets the prepared
// mail, anything else is opened as a page.
void SendSupportMail(const TsiLang* lang);
// The support mail's link: recipient, subject "question Orbelle (<product> <version>) " and the
// translated body "IDS_14", every field percent-encoded so that no text of it can end it early.
UnicodeString SupportMailLink(const UnicodeString& address, const UnicodeString& productName,
                              const UnicodeString& fileVersion, const UnicodeString& body);
// The English body of the support mail, used when the store has no "IDS_14".
extern const char16_t kSupportMailBody[];

void OpenFacebook();
void OpenTwitter();
void OpenYoutube();

} // namespace HelpCommands
