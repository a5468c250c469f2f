#pragma once

// The capture program's utility data module; this unit holds its log. The log is plain text,
// one line per entry ended by CR LF, in the system's code page (UTF-8 here): a header of
// "Log created at: ", "OS: " and an empty line, then the lines of the engine and the shell.
// Written from the user-interface thread only; each line reaches the file at once.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <memory>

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

private:
    std::unique_ptr<TFileStream> LogStream;
};

// The program's one module, created at start-up before the main window.
extern TXUQivUseful* XUQivUseful;
