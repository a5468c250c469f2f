#include "foundation/MubSkinData.h"

#include "foundation/ImageHelpers.h"
#include "foundation/SkinDataKeys.h"

#include "platform/skin/SkinValues.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <string>

namespace {

// Longest value of one "RectNames" key.
constexpr size_t kNamesPiece = 2047;
const char16_t* const kClientSuffix = u".Client";
constexpr size_t kClientSuffixLength = 7;

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The ordinal order of the texts with a to z upper-cased.
int CompareNames(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = UpperAscii(a[i]);
        const char16_t y = UpperAscii(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Blanks and control characters off both ends.
std::u16string TrimText(const std::u16string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] <= u' ') {
        ++begin;
    }
    while (end > begin && s[end - 1] <= u' ') {
        --end;
    }
    return s.substr(begin, end - begin);
}

UnicodeString PieceKey(int index)
{
    return UnicodeString(u"RectNames") + UnicodeString(std::to_string(index));
}

} // namespace

MubSkinData::MubSkinData(const UnicodeString& AIDName) : TspDataSkinControl(AIDName) {}

MubSkinData::~MubSkinData()
{
    ClearRects();
}

void MubSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    keys.Text(u"FontName", FontName, u"Tahoma");
    keys.FontStyle(u"FontStyle", FontStyle);
    keys.Integer(u"FontHeight", FontHeight, 12);
    keys.Integer(u"FontColor", FontColor, 0);
    keys.Flag(u"RgbaSupport", RgbaSupport);

    // The names text, continued without separators in RectNames1, RectNames2 ... up to the first
    // piece that is missing or empty.
    std::u16string names = IniFile->ReadString(IDName, u"RectNames", u"").Std();
    for (int i = 1;; ++i) {
        const std::u16string piece = IniFile->ReadString(IDName, PieceKey(i), u"").Std();
        if (piece.empty()) {
            break;
        }
        names += piece;
    }

    // Only the blank separates; runs of blanks count as one.
    std::vector<std::u16string> parts;
    names = TrimText(names);
    for (size_t blank = names.find(u' '); blank != std::u16string::npos; blank = names.find(u' ')) {
        parts.push_back(names.substr(0, blank));
        names = TrimText(names.substr(blank + 1));
    }
    if (!names.empty()) {
        parts.push_back(names);
    }
    for (const std::u16string& name : parts) {
        AddRect(name, spReadRect(IniFile, IDName, UnicodeString(name)),
                spReadRect(IniFile, IDName, UnicodeString(name + kClientSuffix)));
    }
    SortRects();
}

void MubSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    keys.Text(u"FontName", FontName, u"Tahoma");
    keys.Integer(u"FontHeight", FontHeight, 12);
    keys.FontStyle(u"FontStyle", FontStyle);
    keys.Integer(u"FontColor", FontColor, 0);
    keys.Flag(u"RgbaSupport", RgbaSupport);

    std::u16string names;
    for (const auto& part : rects_) {
        keys.Rect(part->Name.c_str(), part->Rect);
        const UnicodeString client = part->Name + kClientSuffix;
        keys.Rect(client.c_str(), part->ClientRect);
        if (!names.empty()) {
            names += u' ';
        }
        names += part->Name.Std();
    }
    if (names.size() <= kNamesPiece) {
        IniFile->WriteString(IDName, u"RectNames", UnicodeString(names));
    } else {
        IniFile->WriteString(IDName, u"RectNames", UnicodeString(names.substr(0, kNamesPiece)));
        int index = 1;
        for (size_t at = kNamesPiece; at < names.size(); at += kNamesPiece, ++index) {
            IniFile->WriteString(IDName, PieceKey(index), UnicodeString(names.substr(at, kNamesPiece)));
        }
    }
    RectNames = UnicodeString();
}

void MubSkinData::AddRect(const UnicodeString& Name, const TRect& Rect, const TRect& ClientRect)
{
    rects_.push_back(std::make_unique<MubItemViewRectInfo>(Name, Rect, ClientRect));
}

TRect MubSkinData::GetRect(const UnicodeString& Name)
{
    std::u16string name = Name.Std();
    bool client = false;
    if (name.size() >= kClientSuffixLength + 1 &&
        name.compare(name.size() - kClientSuffixLength, kClientSuffixLength, kClientSuffix) == 0) {
        name.resize(name.size() - kClientSuffixLength);
        client = true;
    }
    auto answer = [client](const MubItemViewRectInfo& part) { return client ? part.ClientRect : part.Rect; };
    if (rects_.empty()) {
        return TRect();
    }
    if (CompareNames(rects_.front()->Name.Std(), name) == 0) {
        return answer(*rects_.front());
    }
    if (CompareNames(rects_.back()->Name.Std(), name) == 0) {
        return answer(*rects_.back());
    }
    size_t low = 0;
    size_t high = rects_.size() - 1;
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        const int order = CompareNames(rects_[middle]->Name.Std(), name);
        if (order == 0) {
            return answer(*rects_[middle]);
        }
        if (order < 0) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return TRect();
}

void MubSkinData::ClearRects()
{
    rects_.clear();
}

HDC MubSkinData::GetRgbaHdc(TspSkinData* Container)
{
    if (RgbaSupport && !rgbaBitmap_ && Container && PictureIndex != -1 && MaskPictureIndex != -1) {
        TBitmap* picture = Container->Picture(PictureIndex);
        TBitmap* mask = Container->Picture(MaskPictureIndex);
        if (picture && mask && picture->Width() == mask->Width() && picture->Height() == mask->Height()) {
            std::unique_ptr<unsigned char[]> pixels(REZOVUZI::BitmapToByteArray(picture));
            std::unique_ptr<unsigned char[]> alpha(REZOVUZI::BitmapToByteArray(mask));
            if (pixels && alpha) {
                const int width = picture->Width();
                const int height = picture->Height();
                const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
                for (size_t i = 0; i < count; ++i) {
                    unsigned char* p = pixels.get() + i * 4;
                    const unsigned a = alpha[i * 4];
                    p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
                    p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
                    p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
                    p[3] = static_cast<unsigned char>(a);
                }
                // A 32-bit copy: the fourth byte of every pixel is the painters' alpha. The
                // buffer is bottom-up, the bitmap's rows top-down.
                auto copy = std::make_unique<TBitmap>();
                copy->SetPixelFormat(pf32bit);
                copy->SetSize(width, height);
                for (int y = 0; y < height; ++y) {
                    const unsigned char* row =
                        pixels.get() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
                    std::copy(row, row + static_cast<size_t>(width) * 4,
                              static_cast<unsigned char*>(copy->ScanLine(y)));
                }
                rgbaBitmap_ = std::move(copy);
            }
        }
    }
    return rgbaBitmap_ ? rgbaBitmap_->Canvas()->Handle() : nullptr;
}

void MubSkinData::SortRects()
{
    std::stable_sort(rects_.begin(), rects_.end(), [](const auto& a, const auto& b) {
        return CompareNames(a->Name.Std(), b->Name.Std()) < 0;
    });
}
