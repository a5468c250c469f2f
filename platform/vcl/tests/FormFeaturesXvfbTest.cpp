// Form placement and opacity on a real X display (Xvfb, 1024x768): where each Position value puts
// a form at its first showing beside a main form and an owner form, and AlphaBlend reaching the
// X window's opacity property.

#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The child: the main form at (100, 50) 600x400, an owner form at (500, 400) 400x300; each case
// shows a 300x200 form designed at (10, 20) and reads where it went.
TEST(FormFeaturesXvfbChild, PositionPlacesTheFormAtItsFirstShowing)
{
    if (!std::getenv("ORBELLE_VCL_POSITION_CHILD")) {
        GTEST_SKIP() << "runs only as the child of FormFeaturesXvfbTest";
    }
    ASSERT_EQ(Screen->Width(), 1024);
    ASSERT_EQ(Screen->Height(), 768);
    TForm* mainForm = nullptr;
    Application->CreateForm(mainForm);
    mainForm->SetBounds(100, 50, 600, 400);
    mainForm->Show();
    auto* ownerForm = new TForm(nullptr);
    ownerForm->SetBounds(500, 400, 400, 300);
    ownerForm->Show();
    TComponent notAForm(nullptr);

    enum Owner
    {
        ByOwnerForm,
        ByComponent,
        ByNobody
    };
    struct Case
    {
        TPosition position;
        Owner owner;
        TPoint expected;
    } cases[] = {
        {poDesigned, ByOwnerForm, TPoint(10, 20)},
        {poScreenCenter, ByOwnerForm, TPoint(362, 284)},
        {poDesktopCenter, ByOwnerForm, TPoint(362, 284)},
        {poMainFormCenter, ByOwnerForm, TPoint(250, 150)},
        {poOwnerFormCenter, ByOwnerForm, TPoint(550, 450)},
        // An owner that is not a form: the main form's centre.
        {poOwnerFormCenter, ByComponent, TPoint(250, 150)},
        {poOwnerFormCenter, ByNobody, TPoint(250, 150)},
    };
    for (const Case& c : cases) {
        TComponent* owner = c.owner == ByOwnerForm   ? static_cast<TComponent*>(ownerForm)
                            : c.owner == ByComponent ? &notAForm
                                                     : nullptr;
        auto* form = new TForm(owner);
        form->SetBounds(10, 20, 300, 200);
        form->SetPosition(c.position);
        form->Show();
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
        std::string what = "position " + std::to_string(c.position) + " owner " + std::to_string(c.owner);
        EXPECT_EQ(TPoint(form->Left(), form->Top()), c.expected) << what;
        EXPECT_EQ(form->Widget()->pos(), QPoint(c.expected.x, c.expected.y)) << what;
        EXPECT_EQ(form->Width(), 300) << what;
        delete form;
    }

    // The main form itself centred on its main form: the screen's centre.
    mainForm->Hide();
    mainForm->SetPosition(poMainFormCenter);
    mainForm->Show();
    EXPECT_EQ(TPoint(mainForm->Left(), mainForm->Top()), TPoint(212, 184));
    delete ownerForm;
}

// The child: a blended form; the X window's _NET_WM_WINDOW_OPACITY follows AlphaBlendValue.
TEST(FormFeaturesXvfbChild, AlphaBlendReachesTheXWindow)
{
    if (!std::getenv("ORBELLE_VCL_OPACITY_CHILD")) {
        GTEST_SKIP() << "runs only as the child of FormFeaturesXvfbTest";
    }
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 200, 100);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(128);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    auto opacity = [&] {
        Application->ProcessMessages();
        // The window system has every request of ours before xprop asks.
        QGuiApplication::sync();
        TestSupport::ToolResult r = TestSupport::RunTool(
            {"xprop", "-id", std::to_string(form->Widget()->winId()), "_NET_WM_WINDOW_OPACITY"});
        return r.out;
    };
    // 128 / 255 of the full 32-bit range.
    std::string expected = std::to_string(static_cast<uint32_t>(128 / 255.0 * 0xFFFFFFFFu));
    std::string first = opacity();
    EXPECT_NE(first.find(expected.substr(0, 6)), std::string::npos)
        << first << " expected about " << expected;
    form->SetAlphaBlend(false);
    std::string off;
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            off = opacity();
            return off.find("4294967295") != std::string::npos || off.find("not found") != std::string::npos;
        },
        30000))
        << "opacity after switching off: " << off;
    delete form;
}

TEST(FormFeaturesXvfbTest, PositionValuesOnA1024x768Screen)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("FormFeaturesXvfbChild.PositionPlacesTheFormAtItsFirstShowing",
                                          {"ORBELLE_VCL_POSITION_CHILD=1"}, "1024x768x24", 90, 160),
              0);
}

TEST(FormFeaturesXvfbTest, AlphaBlendSetsTheXWindowOpacity)
{
    if (TestSupport::FindProgram("Xvfb").empty() || TestSupport::FindProgram("xprop").empty()) {
        GTEST_SKIP() << "Xvfb or xprop is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("FormFeaturesXvfbChild.AlphaBlendReachesTheXWindow",
                                          {"ORBELLE_VCL_OPACITY_CHILD=1"}, "1024x768x24", 90, 160),
              0);
}
