#pragma once

// The IPv4 address edit: always four octets of 0 to 255 joined by dots. Only digits can be typed;
// a full or overflowing octet walks the caret on into the next one, a digit that would take an
// octet past 255 is carried into the next (in the last it is dropped). Any text given is made
// canonical: missing parts become 0, values are clamped, leading zeros go.

#include "platform/skin/TspSkinEdit.h"

#include <array>
#include <cstdint>

class TJEXTCPEdit : public TspSkinCustomEdit
{
public:
    explicit TJEXTCPEdit(TComponent* AOwner);
    ~TJEXTCPEdit() override;

    UnicodeString GetText() const;
    // Parses Value into the octets and shows the canonical text; a nested call (from inside the
    // parse) shows Value unchanged.
    void SetText(const UnicodeString& Value) override;
    // Ignored for an index outside 0..3; the value is clamped to 0..255.
    void SetOctet(int Index, int Value);
    // The octet holding caret position Pos.
    int OctetAt(int Pos) const;
    int Octet(int Index) const { return Index >= 0 && Index < 4 ? FOctets[Index] : 0; }
    // Where octet K starts (0..3), and FBounds[4], the text length + 1.
    int Bound(int K) const { return K >= 0 && K < 5 ? FBounds[K] : 0; }
    // Selects the whole octet under the caret.
    void SelectOctet();
    int SelDirection() const { return FSelDirection; }

protected:
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // Whether the key is passed on to the edit (false: it is swallowed).
    bool OctetKeyDown(WORD Key, TShiftState Shift);
    void DeleteChar(bool Backspace);

private:
    UnicodeString OctetText(int Index) const;
    void TypeDigit(char16_t Digit);

    std::array<int32_t, 4> FOctets{0, 0, 0, 0};
    std::array<int32_t, 5> FBounds{0, 0, 0, 0, 0};
    bool FInSetText = false;
    bool FInsertMode = false;
    int32_t FSelDirection = 0;
    int32_t FMouseAnchor = 0;
};
