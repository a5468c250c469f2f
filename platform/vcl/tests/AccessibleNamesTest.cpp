// What assistive technologies read as a control's name: its caption without the access key's '&',
// else its hint's short part, else its component name; an edit's text is its content, never its
// name. A changed caption, hint or name is read at once.

#include "platform/testing/AccessibleObjects.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AccessibleNames, CaptionThenHintThenComponentName)
{
    TForm form(nullptr);
    const struct
    {
        const char* what;
        std::function<TControl*()> make;
        const char* name;
        const char* description;
    } cases[] = {
        {"a button's caption without its access key",
         [&] {
             auto* b = new TButton(&form);
             b->SetCaption(u"&Open && close");
             b->SetHint(u"Opens the project");
             return b;
         },
         "Open & close", "Opens the project"},
        {"a label's caption",
         [&] {
             auto* l = new TLabel(&form);
             l->SetCaption(u"Folder:");
             return l;
         },
         "Folder:", ""},
        {"an edit's hint, not its text",
         [&] {
             auto* e = new TEdit(&form);
             e->SetText(u"holiday.mp4");
             e->SetHint(u"Name of the movie|The file the recut writes");
             return e;
         },
         "Name of the movie", ""},
        {"a panel without caption or hint: its name",
         [&] {
             auto* p = new TPanel(&form);
             p->SetCaption(u"");
             p->SetName(u"pnlPlayer");
             return p;
         },
         "pnlPlayer", ""},
    };
    for (const auto& c : cases) {
        TControl* control = c.make();
        control->SetParent(&form);
        EXPECT_EQ(control->Widget()->accessibleName(), QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(control->Widget()->accessibleDescription(), QString::fromUtf8(c.description)) << c.what;
    }
}

TEST(AccessibleNames, FollowTheCaptionAsItChanges)
{
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetName(u"btnStart");
    EXPECT_EQ(button->Widget()->accessibleName(), "btnStart");
    button->SetHint(u"Start");
    EXPECT_EQ(button->Widget()->accessibleName(), "Start");
    button->SetCaption(u"Recut &Now!");
    EXPECT_EQ(button->Widget()->accessibleName(), "Recut Now!");
    EXPECT_EQ(button->Widget()->accessibleDescription(), "Start");
}

// A control that draws itself has the role its class stands for; the toolkit's own widgets keep
// theirs.
TEST(AccessibleNames, ADrawnControlHasTheRoleOfItsClass)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetName(u"pnlPlayer");
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetCaption(u"Close");
    const QAccessibleInterface* drawn = QAccessible::queryAccessibleInterface(panel->Widget());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->role(), QAccessible::Grouping);
    const QAccessibleInterface* own = QAccessible::queryAccessibleInterface(button->Widget());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->role(), QAccessible::Button);
}

// A list view is a list of its rows: each a list item named by its caption, its other columns
// the description, with its selection and its place, and the rows scrolled out of sight
// invisible. The scroll area's viewport, which no control stands behind, takes the list's name.
// Rows that come and go are read anew.
TEST(AccessibleNames, AListViewIsAListOfItsRows)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* list = new TListView(&form);
    list->SetParent(&form);
    list->SetName(u"lvFiles");
    list->SetBounds(0, 0, 200, 120);
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption(u"Name");
    list->Columns()->Add()->SetCaption(u"Size");
    for (int i = 0; i < 20; ++i) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(u"clip" + IntToStr(i) + u".avi");
        item->SubItems()->Add(IntToStr(i + 1) + u" MB");
    }
    list->Items()->Item(1)->SetSelected(true);
    form.Show();

    const TestSupport::AccessibleObject read = TestSupport::ReadAccessible(list);
    EXPECT_EQ(read.role, "list");
    EXPECT_EQ(read.name, "lvFiles");
    ASSERT_GE(read.children.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const TestSupport::AccessibleObject& row = read.children[i];
        EXPECT_EQ(row.role, "list item") << i;
        EXPECT_EQ(row.name, "clip" + std::to_string(i) + ".avi") << i;
        EXPECT_EQ(row.description, std::to_string(i + 1) + " MB") << i;
        EXPECT_EQ(row.selected, i == 1) << i;
    }
    EXPECT_EQ(read.children[1].rect.top - read.children[0].rect.top, read.children[0].rect.Height());
    EXPECT_FALSE(read.children[0].invisible);
    EXPECT_TRUE(read.children[19].invisible) << "the last row lies below the 120 pixels shown";
    // After the rows: the scroll area's own widgets, its viewport named after the list.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(list->Widget())->viewport();
    for (size_t i = 20; i < read.children.size(); ++i) {
        EXPECT_FALSE(read.children[i].name.empty()) << "child " << i << " (" << read.children[i].role << ")";
    }
    const QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(viewport);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->text(QAccessible::Name), "lvFiles");

    list->Items()->Delete(0);
    const TestSupport::AccessibleObject fewer = TestSupport::ReadAccessible(list);
    ASSERT_GE(fewer.children.size(), 19u);
    EXPECT_EQ(fewer.children[0].name, "clip1.avi");
    EXPECT_NE(fewer.children.size() > 19 ? fewer.children[19].role : "", "list item");
}

} // namespace
