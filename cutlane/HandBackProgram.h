#pragma once

// One launch of a helper program that hands files back to the editor: the capture program or the
// screen recorder. Execute finds the program through its machine-wide registry key, creates a
// named file mapping of 1,024 bytes, starts the program with a command line naming the mapping,
// keeps the editor hidden until the program has ended and reads back the names it left there:
// UTF-16 text, one name per line (CR LF, LF or CR), ended by a NUL.
//
// The mapping's name is the caller's name followed by "_" and a random part, and the mapping is
// created only when no mapping of that name exists, so no other program can prepare or read the
// list in its place. The names are read back as the program wrote them; ExistingResultFiles gives
// those that name an existing file, which is what the editor imports.
//
// Thread: the user-interface thread, which is blocked while the program runs.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <memory>
#include <vector>

class HandBackProgram
{
public:
    // Bytes of the mapping; at most 511 characters of text fit before the NUL.
    static constexpr int MappingSize = 1024;

    HandBackProgram();
    virtual ~HandBackProgram();
    HandBackProgram(const HandBackProgram&) = delete;
    HandBackProgram& operator=(const HandBackProgram&) = delete;

    // False when the program is not installed (ErrorText empty), or when the mapping cannot be
    // made or the program cannot be started (ErrorText says why); true once the program ran and
    // ended, with the result files filled (possibly empty).
    bool Execute();

    // Every line the program left, in its order; an empty line between two breaks is an entry.
    TStringList* ResultFiles() const { return resultFiles_.get(); }
    // The entries that name an existing file.
    std::vector<UnicodeString> ExistingResultFiles() const;
    // The program filled the whole mapping without ending the text: the list may be cut short.
    bool ResultTruncated() const { return truncated_; }
    UnicodeString ErrorText() const { return errorText_; }
    // The mapping name the last Execute handed to the program.
    UnicodeString UsedMappingName() const { return usedMappingName_; }
    // The program's path from the registry, empty when the value is missing.
    UnicodeString ProgramPath() const;

protected:
    // "Software\Orbelle\<Program>\" under HKEY_LOCAL_MACHINE.
    virtual UnicodeString RegistryKey() const = 0;
    virtual UnicodeString BaseMappingName() const = 0;
    // The arguments after the program path, each already quoted.
    virtual std::vector<UnicodeString> QuotedArguments(const UnicodeString& mappingName) const = 0;

private:
    // Creates the mapping under a fresh name; null (ErrorText set) when none can be made.
    HANDLE CreateMapping();
    // False (ErrorText set) when the process cannot be created.
    bool RunAndWait(const UnicodeString& commandLine);
    void ReadResult(HANDLE mapping);

    std::unique_ptr<TStringList> resultFiles_;
    bool truncated_ = false;
    UnicodeString errorText_;
    UnicodeString usedMappingName_;
};

// "CUTLANE_" followed by the decimal value of the application window's handle: the base of the
// mapping names the main window gives its launches.
UnicodeString MainWindowMappingName();

// Shows a text with a kind (0 warning, 1 error) and an OK button.
using HandBackNotice = std::function<void(const UnicodeString& text, int kind)>;

// What the main window's record-video and capture-screen actions do with a launch: Execute, an
// error that kept the program from running shown (a program that is not installed is the
// caller's message), a list cut short at the end of the mapping reported, and the existing files
// handed back for import. False when the program did not run.
bool RunHandBackProgram(HandBackProgram& program, std::vector<UnicodeString>& files,
                        const HandBackNotice& notice = {});
