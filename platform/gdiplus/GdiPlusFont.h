#pragma once

// GDI+ font families, fonts and string formats.

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/win/gdi/WinGdi.h"

#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {

class Graphics;
struct FontData;

class PLATFORM_API FontFamily
{
public:
    FontFamily();
    // A family the font database does not know leaves the object with FontFamilyNotFound.
    FontFamily(const WCHAR* name, const void* fontCollection = nullptr);
    FontFamily(const FontFamily&) = delete;
    FontFamily& operator=(const FontFamily&) = delete;

    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();

    FontFamily* Clone() const { return new FontFamily(name_.c_str()); }
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
    BOOL IsAvailable() const { return status_ == Ok; }
    Status GetLastStatus() const { return status_; }
    const std::u16string& Name() const { return name_; }
    // Design units of the family's regular style.
    WORD GetEmHeight(INT style) const;
    WORD GetCellAscent(INT style) const;
    WORD GetCellDescent(INT style) const;
    WORD GetLineSpacing(INT style) const;

private:
    friend class Font;
    std::u16string name_;
    Status status_ = Ok;
};

class PLATFORM_API Font
{
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const void* fontCollection = nullptr);
    // The font selected into the DC, or the given GDI font / LOGFONTW.
    explicit Font(HDC hdc);
    Font(HDC hdc, HFONT hfont);
    Font(HDC hdc, const LOGFONTW* logfont);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Font* Clone() const;
    Status GetFamily(FontFamily* family) const;
    REAL GetSize() const { return size_; }
    INT GetStyle() const { return style_; }
    Unit GetUnit() const { return unit_; }
    // The line spacing in pixels at the given resolution (or the graphics' one).
    REAL GetHeight(REAL dpi) const;
    REAL GetHeight(const Graphics*) const { return GetHeight(96.0f); }
    Status GetLogFontW(const Graphics* g, LOGFONTW* logfontW) const;
    BOOL IsAvailable() const { return status_ == Ok; }
    Status GetLastStatus() const { return status_; }

    const FontData* Data() const { return data_.get(); }
    // The em size in pixels.
    REAL PixelSize() const;

private:
    void Build();
    void FromLogFont(const LOGFONTW* logfont);

    std::u16string family_;
    REAL size_;
    INT style_;
    Unit unit_;
    Status status_ = Ok;
    std::unique_ptr<FontData> data_;
};

// A run of characters whose place MeasureCharacterRanges reports: First is 0-based.
struct CharacterRange
{
    CharacterRange() = default;
    CharacterRange(INT first, INT length) : First(first), Length(length) {}
    INT First = 0;
    INT Length = 0;
};

class PLATFORM_API StringFormat
{
public:
    StringFormat(INT formatFlags = 0, LANGID language = 0);
    StringFormat(const StringFormat* format);
    StringFormat(const StringFormat&) = delete;
    StringFormat& operator=(const StringFormat&) = delete;

    // The default format leaves a sixth of the em free on each side of a line; the typographic one
    // does not, and neither wraps nor clips.
    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();

    StringFormat* Clone() const { return new StringFormat(this); }
    Status SetFormatFlags(INT flags)
    {
        flags_ = flags;
        return Ok;
    }
    INT GetFormatFlags() const { return flags_; }
    Status SetAlignment(StringAlignment align)
    {
        align_ = align;
        return Ok;
    }
    StringAlignment GetAlignment() const { return align_; }
    Status SetLineAlignment(StringAlignment align)
    {
        lineAlign_ = align;
        return Ok;
    }
    StringAlignment GetLineAlignment() const { return lineAlign_; }
    Status SetTrimming(StringTrimming trimming)
    {
        trimming_ = trimming;
        return Ok;
    }
    StringTrimming GetTrimming() const { return trimming_; }
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix)
    {
        hotkey_ = hotkeyPrefix;
        return Ok;
    }
    HotkeyPrefix GetHotkeyPrefix() const { return hotkey_; }
    Status SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops);
    // The ranges MeasureCharacterRanges measures; they index the text as drawn.
    Status SetMeasurableCharacterRanges(INT rangeCount, const CharacterRange* ranges)
    {
        if (rangeCount < 0 || (rangeCount > 0 && !ranges)) {
            return InvalidParameter;
        }
        ranges_.assign(ranges, ranges + rangeCount);
        return Ok;
    }
    INT GetMeasurableCharacterRangeCount() const { return static_cast<INT>(ranges_.size()); }
    const std::vector<CharacterRange>& MeasurableCharacterRanges() const { return ranges_; }
    Status GetLastStatus() const { return Ok; }

    bool Typographic() const { return typographic_; }
    REAL TabStop() const { return tabStop_; }

private:
    INT flags_;
    StringAlignment align_ = StringAlignmentNear;
    StringAlignment lineAlign_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    HotkeyPrefix hotkey_ = HotkeyPrefixNone;
    bool typographic_ = false;
    REAL tabStop_ = 0;
    std::vector<CharacterRange> ranges_;
};

} // namespace Gdiplus
