#pragma once

// The capture program's utility data module: its log, its error box with up to three custom
// buttons and the support mail, with texts from the module's own translation store. The log The log is plain
// text, one line per entry ended by CR LF, in the system's code page (UTF-8 here): a header of "Log created
// at: ", "OS: " and an empty line, then the lines of the engine and the shell. Written from the
// user-interface thread only; each line reaches the file at once.

#include "platform/lang/TsiLang.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>

// The custom buttons of TXUQivUseful::ShowMessageDlg, tested in this order; the results are 0,
// 1 and 2.
using TUsefulButtons = uint8_t;
inline constexpr TUsefulButtons ubOK = 1;
inline constexpr TUsefulButtons ubHelp = 2;
inline constexpr TUsefulButtons ubSendMail = 4;

class TXUQivUseful : public TDataModule
{
public:
    explicit TXUQivUseful(TComponent* AOwner);
    ~TXUQivUseful() override;

    // Creates (or empties) the file and writes the header. EFCreateError when the file cannot
    // be created; the log held before then stays open.
    void CreateLog(const UnicodeString& path);
    // One line; nothing happens while no log is open, so callers log unconditionally.
    // EWriteError when the stream cannot write.
    void AddLog(const UnicodeString& text);
    bool IsLogOpen() const { return static_cast<bool>(LogStream); }

    // Shows the text in the program's error box with the buttons of the set; 0 (OK), 1 (Help)
    // or 2 (Send mail) for the button pressed, 0 when the box was closed otherwise.
    int ShowMessageDlg(const UnicodeString& text, TUsefulButtons buttons);
    // Opens a new mail to the suite's error-report address in the desktop's mail program, the
    // text at the end of its body; nothing is sent by the program. Nothing happens when no mail
    // program is set up.
    void WriteToSupport(const UnicodeString& text);

    TsiLang* siLang = nullptr;

private:
    UnicodeString Text(const UnicodeString& id) const;

    std::unique_ptr<TFileStream> LogStream;
};

// The program's one module, created at start-up before the main window.
extern TXUQivUseful* XUQivUseful;
