/*
 * Carries out the open, use, close protocol of the clipboard calls over one process-wide state
 * record guarded by a mutex. OpenClipboard records the calling thread; reading, writing and
 * emptying check that thread before they touch Qt's clipboard. Text is copied between Qt's strings
 * and global memory blocks, and two lists remember which blocks to free and when.
 * IsClipboardFormatAvailable bypasses that state and asks Qt directly.
 */
#include "platform/vcl/WinClipboard.h"

#include "platform/vcl/AnsiString.h"
#include "platform/vcl/Classes.h"
#include "platform/win/WinCodePage.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct ClipboardState
{
    std::mutex lock;
    DWORD openThread = 0; // 0 while closed
    HWND owner = nullptr;
    std::vector<HGLOBAL> handedOut; // GetClipboardData's blocks, freed at CloseClipboard
    std::vector<HGLOBAL> owned;     // SetClipboardData's blocks, freed at EmptyClipboard
};

// Allocated once and never destroyed, so the mutex and the lists stay usable while static objects
// are torn down at exit.
ClipboardState& State()
{
    static ClipboardState* state = new ClipboardState;
    return *state;
}

bool IsTextFormat(UINT format)
{
    return format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT;
}

// On null the error is already set, so callers just return their failure value. They call this
// before locking the state.
QClipboard* DesktopClipboard()
{
    if (!QGuiApplication::instance() || !TThread::IsMainThread()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

// Whether the calling thread holds the clipboard open; sets the error when not.
bool HeldByCaller(ClipboardState& state)
{
    // The caller must already hold state.lock, since openThread is read here without locking.
    if (state.openThread == 0 || state.openThread != GetCurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}

void FreeAll(std::vector<HGLOBAL>& blocks)
{
    for (HGLOBAL block : blocks) {
        GlobalFree(block);
    }
    blocks.clear();
}

// Callers count the terminating zero in size. The block is unlocked again before it is returned,
// so the receiver has to lock it to read it.
HGLOBAL BlockOf(const void* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        return nullptr;
    }
    void* bytes = GlobalLock(block);
    std::memcpy(bytes, data, size);
    GlobalUnlock(block);
    return block;
}

} // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    if (!DesktopClipboard()) {
        return FALSE;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    const DWORD me = GetCurrentThreadId();
    if (state.openThread != 0 && state.openThread != me) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.openThread = me;
    state.owner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!HeldByCaller(state)) {
        return FALSE;
    }
    state.openThread = 0;
    // Blocks taken from writers are left alone here; they outlive the close and wait in owned.
    FreeAll(state.handedOut);
    return TRUE;
}

BOOL EmptyClipboard()
{
    QClipboard* clipboard = DesktopClipboard();
    if (!clipboard) {
        return FALSE;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!HeldByCaller(state)) {
        return FALSE;
    }
    clipboard->clear(QClipboard::Clipboard);
    FreeAll(state.owned);
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* clipboard = DesktopClipboard();
    if (!clipboard || !IsTextFormat(format)) {
        return FALSE;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasText() ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT uFormat)
{
    QClipboard* clipboard = DesktopClipboard();
    if (!clipboard) {
        return nullptr;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!HeldByCaller(state)) {
        return nullptr;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!IsTextFormat(uFormat) || !data || !data->hasText()) {
        // Clears the last error, so that null for absent text or an unsupported format can be told
        // from a real failure.
        SetLastError(ERROR_SUCCESS);
        return nullptr;
    }
    const QString text = data->text();
    HGLOBAL block = nullptr;
    if (uFormat == CF_UNICODETEXT) {
        std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<size_t>(text.size()));
        // The extra element copies the zero that c_str() guarantees: two characters give (2 + 1) *
        // 2 = 6 bytes.
        block = BlockOf(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    } else {
        std::string bytes = UnicodeToCodePage(
            uFormat == CF_OEMTEXT ? CP_OEMCP : CP_ACP,
            UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size())));
        // Sized from the converted bytes, because a code page may need a different number of bytes
        // than the text has UTF-16 units.
        block = BlockOf(bytes.c_str(), bytes.size() + 1);
    }
    if (block) {
        state.handedOut.push_back(block);
    }
    return block;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    QClipboard* clipboard = DesktopClipboard();
    if (!clipboard) {
        return nullptr;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!HeldByCaller(state)) {
        return nullptr;
    }
    if (!IsTextFormat(uFormat) || !hMem) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const SIZE_T size = GlobalSize(hMem);
    const void* bytes = GlobalLock(hMem);
    if (!bytes) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    QString text;
    if (uFormat == CF_UNICODETEXT) {
        const auto* wide = static_cast<const char16_t*>(bytes);
        // Bounds the scan, so a text without a terminating zero ends with the block: 7 bytes hold
        // 3 whole characters.
        size_t count = size / sizeof(char16_t);
        size_t length = 0;
        while (length < count && wide[length] != 0) {
            ++length;
        }
        text = QString::fromUtf16(wide, static_cast<qsizetype>(length));
    } else {
        const auto* narrow = static_cast<const char*>(bytes);
        size_t length = 0;
        while (length < size && narrow[length] != 0) {
            ++length;
        }
        UnicodeString wide =
            CodePageToUnicode(uFormat == CF_OEMTEXT ? CP_OEMCP : CP_ACP, std::string_view(narrow, length));
        text = QString::fromUtf16(wide.c_str(), wide.Length());
    }
    // QString holds its own copy by now, so the block's bytes are no longer needed.
    GlobalUnlock(hMem);
    clipboard->setText(text, QClipboard::Clipboard);
    // Recorded last: each failure path above returns before this point and so leaves the block out
    // of the list.
    state.owned.push_back(hMem);
    return hMem;
}
