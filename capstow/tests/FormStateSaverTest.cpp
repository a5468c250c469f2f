// The form state saver of Capstow's main window on a plain form: which values it asks for at the
// first show and in which order, what it makes of them before the window appears, and the nine
// values it hands back when it goes.

#include "capstow/Dynamicskinformsavestate.h"

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 400 x 300 form centred on the screen with the saver, over a store of named values; the
// store notes every name asked for and every value handed back, in order.
struct SaverForm
{
    explicit SaverForm(std::map<std::string, int> stored = {}, bool supportNCArea = true)
        : store(std::move(stored))
    {
        (void)Application;
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->SetPosition(poScreenCenter);
        saver = new TspDynamicSkinFormSaveState(form.get());
        saver->SetSupportNCArea(supportNCArea);
        saver->OnFormStateLoad = [this](const UnicodeString& name, int& value) {
            loads.push_back(name.ToUtf8());
            const auto it = store.find(name.ToUtf8());
            if (it != store.end()) {
                value = it->second;
            }
        };
        saver->OnFormStateSave = [this](const UnicodeString& name, int value) {
            saves.emplace_back(name.ToUtf8(), value);
        };
    }
    ~SaverForm() { Close(); }
    // The saver goes first, while the form is whole, as the main window frees it.
    void Close()
    {
        delete saver;
        saver = nullptr;
        form.reset();
    }

    std::map<std::string, int> store;
    std::vector<std::string> loads;
    std::vector<std::pair<std::string, int>> saves;
    std::unique_ptr<TForm> form;
    TspDynamicSkinFormSaveState* saver = nullptr;
};

using Names = std::vector<std::string>;

TEST(FormStateSaverTest, TheFirstShowLoadsByTheStoredStateBeforeTheWindowAppears)
{
    const TRect centred = [] {
        SaverForm probe;
        probe.form->Show();
        return probe.form->BoundsRect();
    }();
    const struct
    {
        const char* name;
        std::map<std::string, int> stored;
        bool supportNCArea;
        Names asked;
        TWindowState state;
        TRect bounds;  // empty: the designed, centred place
        TRect restore; // empty: the skin form's own
    } cases[] = {
        {"nothing stored", {}, true, {"WindowState", "Left", "Top", "Width", "Height"}, wsNormal, {}, {}},
        {"normal with a place",
         {{"WindowState", 0}, {"Left", 10}, {"Top", 20}, {"Width", 1000}, {"Height", 700}},
         true,
         {"WindowState", "Left", "Top", "Width", "Height"},
         wsNormal,
         TRect(10, 20, 1010, 720),
         {}},
        {"maximised with restore values",
         {{"WindowState", 2},
          {"Restore_Left", 100},
          {"Restore_Top", 50},
          {"Restore_Width", 900},
          {"Restore_Height", 600},
          {"Left", 7},
          {"Top", 7}},
         true,
         {"WindowState", "Restore_Left", "Restore_Top", "Restore_Width", "Restore_Height"},
         wsMaximized,
         {},
         TRect(100, 50, 1000, 650)},
        {"maximised with all restore values 0",
         {{"WindowState", 2},
          {"Restore_Left", 0},
          {"Restore_Top", 0},
          {"Restore_Width", 0},
          {"Restore_Height", 0}},
         true,
         {"WindowState", "Restore_Left", "Restore_Top", "Restore_Width", "Restore_Height"},
         wsMaximized,
         {},
         {}},
        {"frame over the client: only the position",
         {{"Left", 30}, {"Top", 40}, {"Width", 1000}, {"Height", 700}},
         false,
         {"WindowState", "Left", "Top"},
         wsNormal,
         TRect(30, 40, 430, 340),
         {}},
        {"frame over the client, -10000 is nothing stored",
         {{"Left", -10000}, {"Top", 40}},
         false,
         {"WindowState", "Left", "Top"},
         wsNormal,
         TRect(centred.left, 40, centred.left + 400, 340),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaverForm f(c.stored, c.supportNCArea);
        TRect placedAtShow;
        TWindowState stateAtShow = wsNormal;
        bool loadedAtShow = false;
        int shows = 0;
        // The window hears of its showing before it appears on the screen: the place and state
        // are taken right after the saver has seen that message, so a load any later fails here.
        const TWndMethod saverProc = f.form->WindowProc;
        f.form->WindowProc = [&, saverProc](TMessage& message) {
            saverProc(message);
            if (message.Msg == WM_SHOWWINDOW && message.WParam != 0 && ++shows == 1) {
                placedAtShow = f.form->BoundsRect();
                stateAtShow = f.saver->WindowState();
                loadedAtShow = f.saver->StateLoaded();
            }
        };
        f.form->Show();
        ASSERT_EQ(shows, 1);
        EXPECT_TRUE(loadedAtShow);
        EXPECT_EQ(f.loads, c.asked);
        EXPECT_EQ(stateAtShow, c.state);
        if (c.state == wsNormal) {
            EXPECT_EQ(placedAtShow, c.bounds.IsEmpty() ? centred : c.bounds);
        } else {
            // The skin form records the designed place when it maximises; a stored rectangle
            // takes its place.
            EXPECT_EQ(f.saver->RestoreRect(), c.restore.IsEmpty() ? centred : c.restore);
            f.saver->SetWindowState(wsNormal);
            EXPECT_EQ(f.form->BoundsRect(), c.restore.IsEmpty() ? centred : c.restore);
        }
    }
}

TEST(FormStateSaverTest, ClosingSavesTheNineValuesOnceShownAndNothingOtherwise)
{
    {
        SaverForm f({{"WindowState", 0}, {"Left", 10}, {"Top", 20}, {"Width", 500}, {"Height", 400}});
        f.form->Show();
        f.saver->SetWindowState(wsMaximized);
        const TRect maximised = f.form->BoundsRect();
        auto& saves = f.saves;
        f.Close();
        const std::vector<std::pair<std::string, int>> expected{
            {"WindowState", 2},     {"Restore_Left", 10},         {"Restore_Top", 20},
            {"Restore_Width", 500}, {"Restore_Height", 400},      {"Left", maximised.left},
            {"Top", maximised.top}, {"Width", maximised.Width()}, {"Height", maximised.Height()}};
        EXPECT_EQ(saves, expected);
    }
    {
        SCOPED_TRACE("never shown");
        SaverForm f({{"Left", 10}});
        f.Close();
        EXPECT_TRUE(f.loads.empty());
        EXPECT_TRUE(f.saves.empty());
    }
    {
        SCOPED_TRACE("without handlers the window stays as designed");
        SaverForm f;
        f.saver->OnFormStateLoad = nullptr;
        f.saver->OnFormStateSave = nullptr;
        f.form->Show();
        EXPECT_TRUE(f.saver->StateLoaded());
        EXPECT_EQ(f.form->Width(), 400);
        EXPECT_EQ(f.saver->LoadValue(u"Left", 77), 77);
        f.Close();
    }
}

TEST(FormStateSaverTest, ShowingAgainLoadsNothingAndTheWindowProcedureIsGivenBack)
{
    SaverForm f({{"Left", 10}, {"Top", 20}, {"Width", 500}, {"Height", 400}});
    int seenByForm = 0;
    // The form's own procedure, with a saver made after it and so sitting in front of it; the
    // saver hands every message on to the procedure it replaced.
    delete f.saver;
    f.form->WindowProc = [&seenByForm, inner = f.form->WindowProc](TMessage& m) {
        if (m.Msg == WM_SHOWWINDOW) {
            ++seenByForm;
        }
        inner(m);
    };
    f.saver = new TspDynamicSkinFormSaveState(f.form.get());
    // A designed position stays where it is put, also when the form is shown again.
    f.form->SetPosition(poDesigned);
    f.saver->OnFormStateLoad = [&](const UnicodeString& name, int& value) {
        f.loads.push_back(name.ToUtf8());
        value = f.store.count(name.ToUtf8()) ? f.store[name.ToUtf8()] : value;
    };
    f.form->Show();
    f.form->SetBounds(60, 70, 300, 200);
    f.form->Hide();
    f.form->Show();
    EXPECT_EQ(f.loads.size(), 5u);
    EXPECT_EQ(f.form->BoundsRect(), TRect(60, 70, 360, 270));
    EXPECT_EQ(seenByForm, 2);
    delete f.saver;
    f.saver = nullptr;
    f.form->Hide();
    f.form->Show();
    EXPECT_EQ(seenByForm, 3) << "the form's own procedure is back in place";
}

} // namespace
