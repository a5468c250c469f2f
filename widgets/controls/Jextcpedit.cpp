#include "widgets/controls/Jextcpedit.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

namespace {

int Clamp255(int v)
{
    return std::clamp(v, 0, 255);
}

// What the translation and skin packs set by name: the text, canonical on the way in.
bool PublishTcpEdit()
{
    TPropertyTable<TJEXTCPEdit, TspSkinCustomEdit>().Add<&TJEXTCPEdit::GetText, &TJEXTCPEdit::SetText>(
        u"Text");
    return true;
}

} // namespace

TJEXTCPEdit::TJEXTCPEdit(TComponent* AOwner) : TspSkinCustomEdit(AOwner)
{
    // The double click selects an octet, so it must arrive as a double click.
    SetControlStyle(ControlStyle() << csDoubleClicks);
    FOctets = {0, 0, 0, 0};
    SetText(u"0.0.0.0");
    FInsertMode = false;
    FSelDirection = 0;
    static const bool published = PublishTcpEdit();
    (void)published;
}

TJEXTCPEdit::~TJEXTCPEdit() = default;

UnicodeString TJEXTCPEdit::GetText() const
{
    return Text();
}

void TJEXTCPEdit::SetText(const UnicodeString& Value)
{
    if (FInSetText) {
        TspSkinCustomEdit::SetText(Value);
        return;
    }
    FInSetText = true;
    FBounds[0] = 0;
    UnicodeString rest = Value;
    UnicodeString text;
    for (int k = 0; k < 3; ++k) {
        const int p = rest.Pos(u".");
        const UnicodeString part = p > 0 ? rest.SubString(1, p - 1) : UnicodeString();
        rest = p > 0 ? rest.SubString(p + 1, rest.Length()) : rest;
        FOctets[k] = Clamp255(StrToIntDef(part, 0));
        text += IntToStr(FOctets[k]) + u".";
        FBounds[k + 1] = text.Length();
    }
    FOctets[3] = Clamp255(StrToIntDef(rest, 0));
    text += IntToStr(FOctets[3]);
    FBounds[4] = text.Length() + 1;
    TspSkinCustomEdit::SetText(text);
    FInSetText = false;
}

void TJEXTCPEdit::SetOctet(int Index, int Value)
{
    if (Index < 0 || Index > 3) {
        return;
    }
    FOctets[Index] = Clamp255(Value);
    SetText(IntToStr(FOctets[0]) + u"." + IntToStr(FOctets[1]) + u"." + IntToStr(FOctets[2]) + u"." +
            IntToStr(FOctets[3]));
}

int TJEXTCPEdit::OctetAt(int Pos) const
{
    if (Pos < FBounds[1]) {
        return 0;
    }
    if (Pos < FBounds[2]) {
        return 1;
    }
    if (Pos < FBounds[3]) {
        return 2;
    }
    return 3;
}

UnicodeString TJEXTCPEdit::OctetText(int Index) const
{
    return Text().SubString(FBounds[Index] + 1, FBounds[Index + 1] - 1 - FBounds[Index]);
}

void TJEXTCPEdit::SelectOctet()
{
    const int d = OctetAt(SelStart());
    SetSelStart(FBounds[d]);
    SetSelLength(FBounds[d + 1] - FBounds[d] - 1);
}

void TJEXTCPEdit::TypeDigit(char16_t Digit)
{
    for (;;) {
        const int start = SelStart(), length = SelLength();
        const int d = OctetAt(start);
        UnicodeString s = OctetText(d);
        const int c = start + 1 - FBounds[d];
        if (length == 0 && FInsertMode) {
            s.Insert(UnicodeString(Digit), c);
        } else if (length > 0) {
            s.Delete(c, length);
            s.Insert(UnicodeString(Digit), c);
        } else if (c > s.Length()) {
            s += Digit;
        } else {
            s[c] = Digit;
        }
        const int v = StrToIntDef(s, 0);
        const int g = start + length;
        if (v < 256) {
            SetOctet(d, v);
        }
        const int h = FBounds[d + 1];
        if (h != g + 1) {
            SetSelStart(g + 1);
        } else if (h - FBounds[d] == 2) {
            SetSelStart(g);
        } else {
            SetSelStart(h);
        }
        // A digit that overflows the octet is typed again where the caret went: into the next
        // octet once the caret has passed the dot. In the last octet it is dropped.
        if (v <= 255 || d >= 3) {
            return;
        }
    }
}

void TJEXTCPEdit::DeleteChar(bool Backspace)
{
    const int start = SelStart(), length = SelLength();
    const int d = OctetAt(start);
    UnicodeString s = OctetText(d);
    const int c = start + 1 - FBounds[d];
    if (length > 0) {
        s.Delete(c, length);
    } else if (Backspace) {
        if (start > FBounds[d]) {
            s.Delete(c - 1, 1);
        }
    } else if (c <= s.Length()) {
        s.Delete(c, 1);
    }
    SetOctet(d, s.IsEmpty() ? 0 : StrToIntDef(s, 0));
    SetSelStart(std::max(0, Backspace && length == 0 ? start - 1 : start));
}

bool TJEXTCPEdit::OctetKeyDown(WORD Key, TShiftState Shift)
{
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) {
        Key = static_cast<WORD>('0' + (Key - VK_NUMPAD0));
    }
    const int start = SelStart(), length = SelLength();
    switch (Key) {
    case VK_LEFT:
        if (ctrl || !shift) {
            return true;
        }
        if (length == 0 || FSelDirection == 1) {
            FSelDirection = 1;
            return OctetAt(start) == OctetAt(start - 1);
        }
        FSelDirection = 2;
        return OctetAt(start + length - 1) == OctetAt(start);
    case VK_RIGHT:
        if (ctrl || !shift) {
            return true;
        }
        if (length > 0 && FSelDirection != 2) {
            FSelDirection = 1;
            return OctetAt(start + length - 1) == OctetAt(start);
        }
        FSelDirection = 2;
        return OctetAt(start + length + 1) == OctetAt(start);
    case VK_BACK:
        DeleteChar(true);
        return false;
    case VK_DELETE:
        DeleteChar(false);
        return false;
    case VK_TAB:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        if (Key >= '0' && Key <= '9') {
            TypeDigit(static_cast<char16_t>(Key));
        }
        return false;
    }
}

void TJEXTCPEdit::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_KEYDOWN: {
        TShiftState shift;
        if (GetKeyState(VK_SHIFT) < 0) {
            shift << ssShift;
        }
        if (GetKeyState(VK_CONTROL) < 0) {
            shift << ssCtrl;
        }
        if (!OctetKeyDown(static_cast<WORD>(Message.WParam), shift)) {
            Message.Result = 1;
            return;
        }
        TspSkinCustomEdit::WndProc(Message);
        return;
    }
    case WM_LBUTTONDBLCLK:
        // The edit's own double click has selected a word, which may span dots: the octet is the
        // one the first press put the caret in.
        SetSelStart(FMouseAnchor);
        SelectOctet();
        return;
    default:
        TspSkinCustomEdit::WndProc(Message);
    }
}

void TJEXTCPEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomEdit::MouseDown(Button, Shift, X, Y);
    FMouseAnchor = SelStart();
}

void TJEXTCPEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomEdit::MouseMove(Shift, X, Y);
    const int length = SelLength();
    if (length == 0) {
        return;
    }
    // The selection stays inside the octet the press was in.
    const int start = SelStart();
    const int a = OctetAt(FMouseAnchor);
    const int octetEnd = FBounds[a + 1] - 1;
    if (start < FMouseAnchor && OctetAt(start) != a) {
        SetSelStart(FBounds[a]);
        SetSelLength(octetEnd - FBounds[a]);
    } else if (start + length > octetEnd) {
        SetSelStart(start);
        SetSelLength(std::max(0, octetEnd - start));
    }
}

void TJEXTCPEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomEdit::MouseUp(Button, Shift, X, Y);
    FSelDirection = SelStart() < FMouseAnchor ? 1 : 2;
}
