#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/WinClipboard.h"
#include "platform/win/WinGlobalMemory.h"

#include <cstring>

TClipboard::~TClipboard()
{
    if (openCount_ > 0) {
        CloseClipboard();
    }
}

void TClipboard::Open()
{
    if (openCount_ == 0) {
        if (!OpenClipboard(nullptr)) {
            throw Exception(u"Cannot open clipboard");
        }
        emptied_ = false;
    }
    ++openCount_;
}

void TClipboard::Close()
{
    if (openCount_ == 0) {
        return;
    }
    if (--openCount_ == 0) {
        CloseClipboard();
    }
}

void TClipboard::Clear()
{
    Open();
    try {
        EmptyClipboard();
        emptied_ = true;
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

bool TClipboard::HasFormat(Word Format) const
{
    return IsClipboardFormatAvailable(Format) != FALSE;
}

UnicodeString TClipboard::AsText()
{
    Open();
    UnicodeString text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* wide = static_cast<const char16_t*>(GlobalLock(data));
        if (wide) {
            size_t count = GlobalSize(data) / sizeof(char16_t);
            size_t length = 0;
            while (length < count && wide[length] != 0) {
                ++length;
            }
            text = UnicodeString(std::u16string(wide, length));
            GlobalUnlock(data);
        }
    }
    Close();
    return text;
}

void TClipboard::SetAsText(const UnicodeString& Value)
{
    Open();
    // Like the class library, one EmptyClipboard per opening: texts set within one Open/Close
    // bracket replace each other.
    if (!emptied_) {
        EmptyClipboard();
        emptied_ = true;
    }
    const size_t bytes = (static_cast<size_t>(Value.Length()) + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool set = false;
    if (block) {
        std::memcpy(GlobalLock(block), Value.c_str(), bytes);
        GlobalUnlock(block);
        set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!set) {
            GlobalFree(block);
        }
    }
    Close();
    if (!set) {
        throw Exception(u"Cannot set the clipboard's text");
    }
}

TClipboard* Clipboard()
{
    static TClipboard* clipboard = new TClipboard;
    return clipboard;
}
