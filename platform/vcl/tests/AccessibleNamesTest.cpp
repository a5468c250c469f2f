// What assistive technologies read as a control's name: its caption without the access key's '&',
// else its hint's short part, else its component name; an edit's text is its content, never its
// name. A changed caption, hint or name is read at once.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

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

} // namespace
