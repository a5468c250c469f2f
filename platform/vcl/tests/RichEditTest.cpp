#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class NotifyForm : public TForm
{
public:
    explicit NotifyForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::pair<UINT, CHARRANGE>> links;

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_NOTIFY, TMessage, WMNotify)
    END_MESSAGE_MAP(TForm)

private:
    void WMNotify(TMessage& Message)
    {
        auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
        if (header->code == EN_LINK) {
            auto* link = reinterpret_cast<ENLINK*>(Message.LParam);
            links.emplace_back(link->msg, link->chrg);
        }
    }
};

} // namespace

TEST(RichEditTest, LinksAreDetectedAndClicksReachOnLinkAndTheForm)
{
    auto* form = new NotifyForm(nullptr);
    auto* edit = new TRichEdit(form);
    edit->SetParent(form);
    edit->SetBounds(0, 0, 300, 60);
    edit->SetReadOnly(true);
    edit->SetText(u"See https://example.org/a?b=1. Or www.example.com!");
    std::vector<std::pair<std::string, int>> clicked;
    edit->OnLink = [&](TObject*, const UnicodeString& link, int start, int length) {
        clicked.emplace_back(link.ToUtf8(), start);
        EXPECT_EQ(link.Length(), length);
    };
    DWORD mask = static_cast<DWORD>(edit->Perform(EM_GETEVENTMASK, 0, 0));
    edit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask | ENM_LINK));
    auto* browser = static_cast<QTextBrowser*>(edit->Widget());
    // The anchors of the rendered text, clicked as the browser reports it.
    emit browser->anchorClicked(QUrl(QStringLiteral("#0")));
    emit browser->anchorClicked(QUrl(QStringLiteral("#1")));
    emit browser->anchorClicked(QUrl(QStringLiteral("#7"))); // no such link: ignored
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0], std::make_pair(std::string("https://example.org/a?b=1"), 5));
    EXPECT_EQ(clicked[1], std::make_pair(std::string("www.example.com"), 35));
    ASSERT_EQ(form->links.size(), 4u);
    EXPECT_EQ(form->links[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(form->links[0].second.cpMin, 4);
    EXPECT_EQ(form->links[0].second.cpMax, 29);
    // The Windows way of reading the link: select its range, take the selected text.
    CHARRANGE range = form->links[2].second;
    edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    char16_t buffer[64] = {};
    EXPECT_EQ(edit->Perform(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 15);
    EXPECT_EQ(UnicodeString(buffer), UnicodeString(u"www.example.com"));
    delete form;
}

TEST(RichEditTest, ResizeRequestGivesTheHeightTheTextNeeds)
{
    auto* form = new TForm(nullptr);
    auto* edit = new TRichEdit(form);
    edit->SetParent(form);
    edit->SetBorderStyle(bsNone);
    edit->SetBounds(0, 0, 200, 20);
    std::vector<TRect> requests;
    edit->OnResizeRequest = [&](TObject*, TRect& rect) { requests.push_back(rect); };
    edit->SetText(u"one line");
    edit->Perform(EM_REQUESTRESIZE, 0, 0);
    EXPECT_EQ(edit->Perform(EM_GETLINECOUNT, 0, 0), 1);
    edit->SetText(u"first\r\nsecond\r\nthird");
    edit->RequestSize();
    EXPECT_EQ(edit->LineCount(), 3);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Width(), 200);
    EXPECT_GT(requests[0].Height(), 5);
    // Three lines need about three times the height of one.
    EXPECT_NEAR(requests[1].Height(), 3 * requests[0].Height(), 3);
    // A long line wraps at the control's width.
    edit->SetText(u"a long line of words that cannot fit in a narrow rich edit at all");
    EXPECT_GT(edit->LineCount(), 1);
    EXPECT_EQ(edit->Lines()->Count(), 1);
    edit->Lines()->Add(u"added");
    EXPECT_EQ(edit->Text(),
              UnicodeString(u"a long line of words that cannot fit in a narrow rich edit at all\r\nadded"));
    delete form;
}

TEST(ImageTest, DestRectFollowsStretchCenterAndProportional)
{
    auto* form = new TForm(nullptr);
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(0, 0, 100, 50);
    TBitmap bitmap(40, 80);
    image->Picture()->SetGraphic(&bitmap);
    struct Case
    {
        bool stretch, center, proportional;
        TRect expected;
    };
    const Case cases[] = {
        {false, false, false, TRect(0, 0, 40, 80)}, {false, true, false, TRect(30, -15, 70, 65)},
        {true, false, false, TRect(0, 0, 100, 50)}, {true, false, true, TRect(0, 0, 25, 50)},
        {false, true, true, TRect(37, 0, 62, 50)}, // shrinks only because it is too big
    };
    for (const Case& c : cases) {
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        image->SetProportional(c.proportional);
        TRect r = image->DestRect();
        EXPECT_TRUE(r == c.expected) << c.stretch << c.center << c.proportional << " -> " << r.left << ","
                                     << r.top << "," << r.right << "," << r.bottom;
    }
    TBitmap small(10, 10);
    image->Picture()->SetGraphic(&small);
    image->SetStretch(false);
    EXPECT_TRUE(image->DestRect() == TRect(45, 20, 55, 30)); // proportional never enlarges
    delete form;
}
