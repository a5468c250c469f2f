/*
 * Draws a one-line edit from a skin entry by dressing the Qt line edit beneath it with margins, a
 * palette and a background brush. A change of container, entry name or skin option runs through
 * ChangeSkinData, which checks the entry, sets skinned_, takes over font and height, and ends in
 * ApplyLook. Changes of focus, enabled state or size leave skinned_ as it is and go straight to
 * ApplyLook. That asks BackgroundImage for a picture and falls back to the plain look when it gets
 * a null one. The mask edit adds a translation of its mask into Qt's syntax.
 */
#include "platform/skin/TspSkinEdit.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/Messages.h"

#include <QBrush>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace {

// The entry's cut, or false when the entry is damaged (no picture, an area outside it, a cut
// outside the area); an entry without a cut stretches whole.
bool EditParts(TspSkinData* Data, const TspDataSkinEditControl* Entry, TspSkinParts& Parts)
{
    const QImage* image = Data->PictureImage(Entry->PictureIndex);
    const TRect r = Entry->SkinRect;
    // The right and bottom edges are exclusive, so they may equal the picture's width and height.
    if (!image || r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > image->width() ||
        r.bottom > image->height()) {
        return false;
    }
    Parts = {Entry->LTPoint, Entry->RTPoint, Entry->LBPoint, Entry->RBPoint, Entry->ClRect};
    const TPoint none;
    if (Parts.ClRect == TRect()) {
        if (Parts.LTPoint == none && Parts.RTPoint == none && Parts.LBPoint == none &&
            Parts.RBPoint == none) {
            // With no cut at all, the points move to the area's own corners. A 100 by 20 area
            // gives (0,0), (100,0), (0,20) and (100,20), which leaves the corner pieces empty and
            // makes the middle piece the whole area.
            Parts = {none, TPoint(r.Width(), 0), TPoint(0, r.Height()), TPoint(r.Width(), r.Height()),
                     TRect(0, 0, r.Width(), r.Height())};
        } else {
            // A cut without a client rectangle uses its middle piece: LTPoint (4,3) and RBPoint
            // (96,17) give (4,3,96,17).
            Parts.ClRect = TRect(Parts.LTPoint.x, Parts.LTPoint.y, Parts.RBPoint.x, Parts.RBPoint.y);
        }
    }
    return spSkinPartsFit(Parts, r.Width(), r.Height());
}

// The class library's edit mask ("mask;save literals;blank") in Qt's input-mask syntax: the
// required and optional digit, letter and letter-or-digit marks differ, and Qt's own marks that
// the class library takes literally are escaped.
QString QtInputMask(const UnicodeString& Mask)
{
    const QString text = QString::fromUtf16(Mask.c_str(), Mask.Length());
    if (text.isEmpty()) {
        // An empty mask stays empty, without a blank field, because an empty string is what
        // switches input masking off in Qt.
        return QString();
    }
    const QStringList fields = text.split(u';');
    // Qt's syntax has room for the mask and the blank alone, so the second field is not passed on.
    QString blank = fields.size() >= 3 && !fields[2].isEmpty() ? fields[2].left(1) : QStringLiteral("_");
    // Qt drops blank characters from the text it gives back, so a digit or letter as the blank
    // would lose the typed ones that equal it: such a blank shows as a space.
    if (blank[0].isLetterOrNumber()) {
        blank = QStringLiteral(" ");
    }
    QString out;
    const QString mask = fields[0];
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // The two digit marks trade places: here 0 demands a digit and 9 lets it stay blank, while
        // Qt's 9 demands and its 0 permits. "99:99;1;_" therefore comes out as "00:00;_".
        case '0':
            out += u'9';
            break;
        case '9':
            out += u'0';
            break;
        case 'L':
            out += u'A';
            break;
        case 'l':
            out += u'a';
            break;
        case 'A':
            out += u'N';
            break;
        case 'a':
            out += u'n';
            break;
        case 'C':
            out += u'X';
            break;
        case 'c':
            out += u'x';
            break;
        case '#':
            out += u'#';
            break;
        case '>':
        case '<':
            out += c;
            break;
        case '!':
            break; // blank handling: Qt keeps the blanks where they are
        case '\\':
            // The escaped character is copied and stepped over together with its backslash, so the
            // next turn does not translate it as a mark. A backslash at the very end has nothing
            // to escape and is left out.
            if (i + 1 < mask.size()) {
                out += u'\\';
                out += mask[++i];
            }
            break;
        default:
            // A literal H, for example, would become an input position for a hexadecimal digit in
            // Qt, so it is written as \H.
            if (QStringLiteral("XxNnHhBbDd90Aa#<>!{}[]").contains(c)) {
                out += u'\\';
            }
            out += c;
        }
    }
    return out + u';' + blank;
}

} // namespace

TspSkinCustomEdit::TspSkinCustomEdit(TComponent* AOwner) : TEdit(AOwner), skin_(this, u"edit")
{
    Platform::PublishSkinProperties();
}

TspSkinCustomEdit::~TspSkinCustomEdit() = default;

void TspSkinCustomEdit::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspSkinCustomEdit::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspSkinCustomEdit::SetUseSkinFont(bool Value)
{
    if (useSkinFont_ != Value) {
        useSkinFont_ = Value;
        ChangeSkinData();
    }
}

void TspSkinCustomEdit::SetUseSkinSize(bool Value)
{
    if (useSkinSize_ != Value) {
        useSkinSize_ = Value;
        ChangeSkinData();
    }
}

void TspSkinCustomEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The height is forced here and not just in ChangeSkinData, so a later layout call cannot move
    // the edit off its picture's height. With a 21-pixel picture, a request for 40 ends as 21.
    if (skinned_ && useSkinSize_) {
        if (auto* entry = skin_.Entry<TspDataSkinEditControl>()) {
            AHeight = entry->SkinRect.Height();
        }
    }
    TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TspSkinCustomEdit::ChangeSkinData()
{
    auto* entry = skin_.Entry<TspDataSkinEditControl>();
    TspSkinParts parts;
    // This must be set before the SetBounds call below, which reads skinned_ to decide whether to
    // force the height.
    skinned_ = entry && EditParts(SkinData(), entry, parts);
    if (skinned_ && useSkinFont_) {
        Font()->SetName(entry->FontName);
        Font()->SetHeight(entry->FontHeight);
        Font()->SetStyle(entry->FontStyle);
    }
    // The current height is passed on unchanged, because SetBounds replaces it with the picture's.
    if (skinned_ && useSkinSize_ && Height() != entry->SkinRect.Height()) {
        SetBounds(Left(), Top(), Width(), Height()); // ApplyLook follows the new size
    }
    // Needed even when no resize took place, since a new entry of the same height would otherwise
    // not show.
    ApplyLook();
}

QImage TspSkinCustomEdit::BackgroundImage() const
{
    auto* entry = skinned_ ? skin_.Entry<TspDataSkinEditControl>() : nullptr;
    TspSkinParts parts;
    // The entry is checked again on each call. A pass also means that PictureImage has a picture
    // for this index, so it can be dereferenced below.
    if (!entry || !EditParts(SkinData(), entry, parts) || Width() <= 0 || Height() <= 0) {
        return QImage();
    }
    const QImage* picture = SkinData()->PictureImage(entry->PictureIndex);
    TRect area = entry->SkinRect;
    const TRect active = entry->ActiveSkinRect;
    // The active picture has the normal one's size and cut; one that does not fit is not used.
    if (focused_ && !active.IsEmpty() && active.Width() == area.Width() && active.Height() == area.Height() &&
        active.left >= 0 && active.top >= 0 && active.right <= picture->width() &&
        active.bottom <= picture->height()) {
        area = active;
    }
    return spBuildNinePartImage(*picture, area, parts.LTPoint, parts.RTPoint, parts.LBPoint, parts.RBPoint,
                                Width(), Height());
}

void TspSkinCustomEdit::ApplyLook()
{
    auto* edit = static_cast<QLineEdit*>(Widget());
    // Starting from the style's palette, not the widget's current one, drops the colours and
    // background brush that an earlier skin left behind.
    QPalette palette = edit->style()->standardPalette();
    const QImage background = BackgroundImage();
    if (background.isNull()) {
        // The plain look, in the skin's colours when there is a container.
        edit->setFrame(true);
        edit->setTextMargins(0, 0, 0, 0);
        if (SkinData()) {
            const TspSkinColors colors = skin_.Colors();
            palette.setColor(QPalette::Base, ToQColor(colors.cWindow));
            palette.setColor(QPalette::Text, ToQColor(colors.cBtnText));
        }
        edit->setPalette(palette);
        edit->update();
        return;
    }
    // A background that is not null means that the entry exists and has passed EditParts, so the
    // call is repeated here just to fill parts.
    auto* entry = skin_.Entry<TspDataSkinEditControl>();
    TspSkinParts parts;
    EditParts(SkinData(), entry, parts);
    const int w = entry->SkinRect.Width(), h = entry->SkinRect.Height();
    edit->setFrame(false);
    // The margins are the distances from the client rectangle to the picture's edges, one pixel
    // less above and below. A 100 by 20 picture with the client rectangle (4,3,96,17) gives 4, 2,
    // 4 and 2. The max keeps a client rectangle that touches the top or bottom edge from giving
    // -1.
    edit->setTextMargins(parts.ClRect.left, std::max(0, parts.ClRect.top - 1), w - parts.ClRect.right,
                         std::max(0, h - parts.ClRect.bottom - 1));
    // A brush repeats its image, so the image has to match the edit's size exactly; BoundsChanged
    // rebuilds it after a resize.
    palette.setBrush(QPalette::Base, QBrush(background));
    TColor text = Enabled() ? entry->FontColor : entry->DisabledFontColor;
    // A disabled edit keeps its disabled colour even while focused_ is set.
    if (focused_ && Enabled()) {
        text = entry->ActiveFontColor;
    }
    palette.setColor(QPalette::Text, ToQColor(text));
    edit->setPalette(palette);
    edit->update();
}

void TspSkinCustomEdit::WndProc(TMessage& Message)
{
    TEdit::WndProc(Message);
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) {
        const bool focused = Message.Msg == WM_SETFOCUS;
        // A repeated message for the same focus state does not build the background again.
        if (focused != focused_) {
            focused_ = focused;
            ApplyLook();
        }
    } else if (Message.Msg == CM_ENABLEDCHANGED) {
        ApplyLook();
    }
}

void TspSkinCustomEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        // The container is dropped before the look is rebuilt, so the rebuild does not read from
        // one that is being freed.
        skin_.Forget(AComponent);
        ChangeSkinData();
    }
}

void TspSkinCustomEdit::BoundsChanged(bool SizeChanged)
{
    TEdit::BoundsChanged(SizeChanged);
    // The plain look has nothing that depends on the size, so it needs no rebuild here.
    if (SizeChanged && skinned_) {
        ApplyLook();
    }
}

TspSkinEdit::TspSkinEdit(TComponent* AOwner) : TspSkinCustomEdit(AOwner) {}

TspSkinMaskEdit::TspSkinMaskEdit(TComponent* AOwner) : TspSkinCustomEdit(AOwner) {}

void TspSkinMaskEdit::SetEditMask(const UnicodeString& Value)
{
    editMask_ = Value;
    static_cast<QLineEdit*>(Widget())->setInputMask(QtInputMask(Value));
}
