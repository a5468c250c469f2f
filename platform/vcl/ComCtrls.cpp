#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Platform;

namespace {

QString ToQString(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

struct LinkRange
{
    int start; // 0-based in the text
    int length;
};

} // namespace

struct RichEditAccess
{
    static QTextBrowser* Browser(const TRichEdit* edit) { return static_cast<QTextBrowser*>(edit->widget_); }
    // The width the text is laid out in: the control inside its frame.
    static int TextWidth(const TRichEdit* edit)
    {
        return std::max(0, edit->Width() - 2 * Browser(edit)->frameWidth());
    }
    static std::vector<LinkRange>& Links(const TRichEdit* edit)
    {
        // Kept on the widget: the link ranges of the rendered text, by link number.
        return *static_cast<std::vector<LinkRange>*>(Browser(edit)->property("orbelleLinks").value<void*>());
    }
};

TRichEdit::TRichEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakeWidget<QTextBrowser>(this)), lines_(std::make_unique<TStringList>())
{
    QTextBrowser* browser = RichEditAccess::Browser(this);
    browser->setProperty("orbelleLinks", QVariant::fromValue(static_cast<void*>(new std::vector<LinkRange>)));
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setReadOnly(false);
    browser->setUndoRedoEnabled(false);
    browser->document()->setDocumentMargin(0);
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                     Qt::LinksAccessibleByMouse | Qt::TextEditable);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this](const QUrl& url) {
        bool ok = false;
        int index = url.fragment().toInt(&ok);
        std::vector<LinkRange>& links = RichEditAccess::Links(this);
        if (!ok || index < 0 || index >= static_cast<int>(links.size())) {
            return;
        }
        LinkRange range = links[static_cast<size_t>(index)];
        UnicodeString text = Text();
        GuardEvent(
            [&] { LinkClicked(text.SubString(range.start + 1, range.length), range.start, range.length); });
    });
    QObject::connect(browser, &QTextEdit::textChanged, browser, [this] {
        if (!rendering_ && OnChange) {
            GuardEvent([this] { OnChange(this); });
        }
    });
    lines_->OnChange = [this](TObject*) {
        if (!rendering_) {
            UnicodeString t = lines_->Text();
            if (t.Length() >= 2 && t.SubString(t.Length() - 1, 2) == u"\r\n") {
                t.SetLength(t.Length() - 2);
            }
            TControl::SetText(t);
            Render();
        }
    };
    // The event mask of a new rich edit, as the class library sets it.
    eventMask_ = 0x00000001u | 0x00080000u | ENM_REQUESTRESIZE | 0x00200000u;
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TRichEdit::~TRichEdit()
{
    lines_->OnChange = nullptr;
    QTextBrowser* browser = RichEditAccess::Browser(this);
    delete static_cast<std::vector<LinkRange>*>(browser->property("orbelleLinks").value<void*>());
    browser->setProperty("orbelleLinks", QVariant());
}

UnicodeString TRichEdit::Text() const
{
    return TControl::Text();
}

void TRichEdit::SetText(const UnicodeString& Value)
{
    TControl::SetText(Value);
    rendering_ = true;
    lines_->SetText(Value);
    rendering_ = false;
    Render();
    if (OnChange) {
        OnChange(this);
    }
}

TStrings* TRichEdit::Lines() const
{
    return lines_.get();
}

void TRichEdit::Render()
{
    QTextBrowser* browser = RichEditAccess::Browser(this);
    std::vector<LinkRange>& links = RichEditAccess::Links(this);
    links.clear();
    // Line breaks of either kind become paragraphs; links become anchors numbered by their range.
    UnicodeString text = Text();
    QString plain = ToQString(text);
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString html = QStringLiteral("<html><body style=\"white-space: pre-wrap\">");
    // Positions are counted in the original text (with its CR LF pairs).
    std::vector<int> origin; // index in plain -> index in text
    {
        const std::u16string& s = text.Std();
        for (int i = 0; i < static_cast<int>(s.size()); ++i) {
            if (s[static_cast<size_t>(i)] == u'\r' && i + 1 < static_cast<int>(s.size()) &&
                s[static_cast<size_t>(i) + 1] == u'\n') {
                continue;
            }
            origin.push_back(i);
        }
        origin.push_back(static_cast<int>(s.size()));
    }
    static const QRegularExpression urlPattern(
        QStringLiteral(R"((?:https?://|ftp://|mailto:|file://|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    int pos = 0;
    auto appendText = [&](const QString& part) {
        html += part.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    if (autoUrl_) {
        auto it = urlPattern.globalMatch(plain);
        while (it.hasNext()) {
            QRegularExpressionMatch m = it.next();
            int start = static_cast<int>(m.capturedStart());
            QString url = m.captured();
            // Trailing punctuation ends a sentence, not the address.
            while (!url.isEmpty() && QStringLiteral(".,;:!?)'").contains(url.back())) {
                url.chop(1);
            }
            if (url.isEmpty()) {
                continue;
            }
            appendText(plain.mid(pos, start - pos));
            int first = origin[static_cast<size_t>(start)];
            int last = origin[static_cast<size_t>(start + url.size())];
            links.push_back(LinkRange{first, last - first});
            html += QStringLiteral("<a href=\"#%1\">").arg(links.size() - 1) + url.toHtmlEscaped() +
                    QStringLiteral("</a>");
            pos = start + static_cast<int>(url.size());
        }
    }
    appendText(plain.mid(pos));
    html += QStringLiteral("</body></html>");
    rendering_ = true;
    browser->setHtml(html);
    browser->setReadOnly(readOnly_);
    rendering_ = false;
    browser->document()->setTextWidth(RichEditAccess::TextWidth(this));
}

void TRichEdit::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    RichEditAccess::Browser(this)->setReadOnly(Value);
}

void TRichEdit::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    RichEditAccess::Browser(this)->setFrameStyle(Value == bsNone ? QFrame::NoFrame
                                                                 : (QFrame::StyledPanel | QFrame::Sunken));
    BoundsChanged(true);
}

void TRichEdit::SetWordWrap(bool Value)
{
    wordWrap_ = Value;
    RichEditAccess::Browser(this)->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::SetAutoURLDetect(bool Value)
{
    autoUrl_ = Value;
    Render();
}

int TRichEdit::LineCount() const
{
    QTextBrowser* browser = RichEditAccess::Browser(this);
    QTextDocument* doc = browser->document();
    doc->setTextWidth(wordWrap_ ? RichEditAccess::TextWidth(this) : -1);
    doc->documentLayout(); // lays the text out
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    }
    return std::max(1, lines);
}

void TRichEdit::SetSelStart(int Value)
{
    selStart_ = std::clamp(Value, 0, Text().Length());
    selLength_ = std::min(selLength_, Text().Length() - selStart_);
}

void TRichEdit::SetSelLength(int Value)
{
    selLength_ = std::clamp(Value, 0, Text().Length() - selStart_);
}

UnicodeString TRichEdit::SelText() const
{
    return Text().SubString(selStart_ + 1, selLength_);
}

void TRichEdit::RequestSize()
{
    QTextBrowser* browser = RichEditAccess::Browser(this);
    QTextDocument* doc = browser->document();
    doc->setTextWidth(wordWrap_ ? RichEditAccess::TextWidth(this) : -1);
    int height = static_cast<int>(std::ceil(doc->size().height()));
    int frame = browser->frameWidth();
    TRect rect(0, 0, Width(), height + 2 * frame);
    if (OnResizeRequest) {
        OnResizeRequest(this, rect);
    }
}

void TRichEdit::LinkClicked(const UnicodeString& Link, int Start, int Length)
{
    if (OnLink) {
        OnLink(this, Link, Start + 1, Length);
    }
    if (eventMask_ & ENM_LINK) {
        if (TCustomForm* form = GetParentForm(this)) {
            for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
                ENLINK notice{};
                notice.nmhdr.hwndFrom = Handle();
                notice.nmhdr.idFrom = 0;
                notice.nmhdr.code = EN_LINK;
                notice.msg = mouse;
                notice.chrg.cpMin = Start;
                notice.chrg.cpMax = Start + Length;
                form->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
            }
        }
    }
}

void TRichEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case EM_GETLINECOUNT:
        Message.Result = LineCount();
        return;
    case EM_REQUESTRESIZE:
        RequestSize();
        Message.Result = 0;
        return;
    case EM_GETEVENTMASK:
        Message.Result = static_cast<LRESULT>(eventMask_);
        return;
    case EM_SETEVENTMASK:
        Message.Result = static_cast<LRESULT>(eventMask_);
        eventMask_ = static_cast<DWORD>(Message.LParam);
        return;
    case EM_AUTOURLDETECT:
        SetAutoURLDetect(Message.WParam != 0);
        Message.Result = 0;
        return;
    case EM_SETLANGOPTIONS:
        langOptions_ = static_cast<DWORD>(Message.LParam);
        Message.Result = 1;
        return;
    case EM_GETLANGOPTIONS:
        Message.Result = static_cast<LRESULT>(langOptions_);
        return;
    case EM_EXSETSEL: {
        auto* range = reinterpret_cast<const CHARRANGE*>(Message.LParam);
        if (range) {
            int length = Text().Length();
            int first = range->cpMin < 0 ? length : std::min<int>(range->cpMin, length);
            int last = range->cpMax < 0 ? length : std::min<int>(range->cpMax, length);
            selStart_ = std::min(first, last);
            selLength_ = std::max(first, last) - selStart_;
        }
        Message.Result = selStart_ + selLength_;
        return;
    }
    case EM_SETSEL: {
        int length = Text().Length();
        int first = static_cast<int>(static_cast<intptr_t>(Message.WParam));
        int last = static_cast<int>(Message.LParam);
        first = first < 0 ? length : std::min(first, length);
        last = last < 0 ? length : std::min(last, length);
        selStart_ = std::min(first, last);
        selLength_ = std::max(first, last) - selStart_;
        Message.Result = 0;
        return;
    }
    case EM_GETSEL: {
        if (auto* s = reinterpret_cast<DWORD*>(Message.WParam)) {
            *s = static_cast<DWORD>(selStart_);
        }
        if (auto* e = reinterpret_cast<DWORD*>(Message.LParam)) {
            *e = static_cast<DWORD>(selStart_ + selLength_);
        }
        Message.Result = MAKELONG(selStart_, selStart_ + selLength_);
        return;
    }
    case EM_GETSELTEXT: {
        UnicodeString sel = SelText();
        if (auto* buffer = reinterpret_cast<char16_t*>(Message.LParam)) {
            std::copy(sel.c_str(), sel.c_str() + sel.Length() + 1, buffer);
        }
        Message.Result = sel.Length();
        return;
    }
    default:
        TWinControl::Dispatch(Message);
    }
}

void TRichEdit::FontChanged()
{
    TWinControl::FontChanged();
    RichEditAccess::Browser(this)->document()->setDefaultFont(ToQFont(*Font()));
}

void TRichEdit::ColorChanged()
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(palette);
    TWinControl::ColorChanged();
}

void TRichEdit::BoundsChanged(bool SizeChanged)
{
    TWinControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        RichEditAccess::Browser(this)->document()->setTextWidth(RichEditAccess::TextWidth(this));
    }
}
