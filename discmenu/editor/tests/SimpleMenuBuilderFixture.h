/*
 * Gives each test a live menu builder and helpers that feed it input and read back its result.
 * Title sets go in through timelines the fixture keeps alive, and presets go in as XML written to
 * a scratch folder whose path the test gets back. The readers query the builder on each call, so
 * they show its state at that moment. Set-up order matters: the base fixture comes first, then the
 * builder, and teardown runs the other way round.
 */
#pragma once

// A simple-menu builder initialised on the built-in style with its pages built, title sets made of
// timelines with a marker every second, and preset folders whose DVD chapters pages have layouts
// of the given counts.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/SimpleMenuBuilder.h"

#include "platform/testing/ScratchFolder.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/PipLinesGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace SimpleMenuTest {

class BuilderFixture : public SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        builder_ = std::make_unique<SimpleMenu::Builder>(factory_);
        // A failure here ends SetUp before the pages are built. GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(builder_->Initialize());
        builder_->RebuildAll();
    }
    void TearDown() override
    {
        // The builder goes first because it was given raw pointers to the timelines. Left to the
        // destructor, the order would be the reverse: timelines_ is declared after builder_ and
        // would be destroyed before it.
        builder_.reset();
        timelines_.clear();
        SimpleMenuFixture::TearDown();
    }

    MenuBase::Menu* Menu() const { return builder_->GetProject()->GetMenu(); }
    // The timeline returned stays owned by the fixture and is valid until TearDown. Three chapters
    // give markers at 0, 1000 and 2000 ms; zero chapters give an empty marker list.
    TimeLineEditing::TimeLine* AddTitle(int chapters)
    {
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        std::vector<double> times;
        for (int i = 0; i < chapters; ++i) {
            times.push_back(1000.0 * i);
        }
        AddMarkers(timelines_.back().get(), times);
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions can't be used in a
        // function that returns a value. The helper therefore carries on after a failure.
        EXPECT_GE(builder_->AddTitleSet(timelines_.back().get()), 0);
        return timelines_.back().get();
    }
    // A title set whose timeline lasts duration ms (a colour clip) with markers at the times.
    TimeLineEditing::TimeLine* AddTimedTitle(double duration, const std::vector<double>& times)
    {
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        TimeLineEditing::TimeLine* timeline = timelines_.back().get();
        TimeLineEditing::PipLine* line = timeline->GetPipGroup()->AddLine();
        auto* clip = new TimeLineEditing::PipLineObject(TimeLineEditing::ColorSource::Create(0));
        // The clip gets its length before it joins the line, so the timeline already has its
        // duration when the markers and the title set are added.
        clip->SetEndRaw(duration, true);
        EXPECT_TRUE(line->AddObject(clip));
        AddMarkers(timeline, times);
        EXPECT_GE(builder_->AddTitleSet(timeline), 0);
        return timeline;
    }
    // The chapters count of each chapters-page state.
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        const auto& states = builder_->GetPageStates();
        // State 0 is not a chapters page, so counting starts at 1: three states give two counts.
        for (size_t i = 1; i < states.size(); ++i) {
            counts.push_back(states[i].chaptersCount);
        }
        return counts;
    }
    // The chapter buttons of each chapters page, and how many of them are visible.
    std::vector<int> Buttons(bool visibleOnly = false) const
    {
        std::vector<MenuBase::Page*> pages;
        builder_->GetChaptersPages(&pages, false, false);
        std::vector<int> counts;
        for (MenuBase::Page* page : pages) {
            std::vector<SimpleMenu::ChapterButton*> buttons;
            builder_->GetChapterButtons(page, &buttons, false);
            int visible = 0;
            for (SimpleMenu::ChapterButton* button : buttons) {
                // Adds 1 for a visible button and 0 for a hidden one. A page with six buttons, two
                // of them hidden, yields 6 by default and 4 with visibleOnly.
                visible += button->IsVisible();
            }
            counts.push_back(visibleOnly ? visible : static_cast<int>(buttons.size()));
        }
        return counts;
    }
    // A preset whose DVD chapters pages have layouts of these counts, each a row of buttons, and
    // whose main page holds a chapters button and the objects given.
    UnicodeString Preset(const std::vector<int>& layouts, const std::string& mainObjects = "")
    {
        // The counter gives each preset of a test its own folder, so a second one does not
        // overwrite the first.
        const std::string folder = scratch_.File("preset" + std::to_string(presets_++));
        std::filesystem::create_directories(folder);
        std::ostringstream xml;
        xml << "<Style typeid=\"#1200\" preset_name=\"Gaps\"><MenuTypes typeid=\"#1204\" "
               "flags=\"invariable\">"
            << "<MenuTypeDVD typeid=\"#1201\" flags=\"invariable\" typename=\"DVD\" menuwidth=\"720\" "
               "menuheight=\"480\"><PageTypes typeid=\"#1205\" flags=\"invariable\">"
            << "<MainPage typeid=\"#1202\" flags=\"invariable\" typename=\"MainPage\"><Layouts "
               "typeid=\"#1206\" "
               "flags=\"invariable\"><Layout typeid=\"#1203\" "
               "chapterscount=\"0\"><SimpleMenu.MainPage><Objects>"
               "<SimpleMenu.ChaptersButton typeid=\"#0806\"><Rect typeid=\"#0200\" x1=\"10\" y1=\"10\" "
               "x2=\"100\" y2=\"50\"/>"
               "</SimpleMenu.ChaptersButton>"
            << mainObjects << "</Objects></SimpleMenu.MainPage></Layout></Layouts></MainPage>"
            << "<ChaptersPage typeid=\"#1202\" flags=\"invariable\" typename=\"ChaptersPage\"><Layouts "
               "typeid=\"#1206\" flags=\"invariable\">";
        for (int count : layouts) {
            xml << "<Layout typeid=\"#1203\" chapterscount=\"" << count
                << "\"><SimpleMenu.ChaptersPage><Objects>";
            // Buttons are 50 wide with gaps of 10: button 2 spans 130 to 180. Twelve fit the menu
            // width of 720, the last ending exactly at 720; a thirteenth would start at 730.
            for (int b = 0; b < count; ++b) {
                xml << "<SimpleMenu.ChapterButton typeid=\"#0A05\"><Rect typeid=\"#0200\" x1=\""
                    << 10 + 60 * b << "\" y1=\"100\" x2=\"" << 60 + 60 * b
                    << "\" y2=\"140\"/></SimpleMenu.ChapterButton>";
            }
            xml << "</Objects></SimpleMenu.ChaptersPage></Layout>";
        }
        xml << "</Layouts></ChaptersPage></PageTypes></MenuTypeDVD></MenuTypes></Style>";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the folder is handed out.
        std::ofstream(folder + "/Preset.xml") << xml.str();
        return UnicodeString(Platform::Utf8ToUtf16(folder).c_str());
    }
    MenuBase::PageObject* ChaptersButton() const
    {
        return builder_->GetMainPage()->GetObjects()->FindByName(u"SimpleMenu.ChaptersButton");
    }

    std::unique_ptr<SimpleMenu::Builder> builder_;
    // Held by pointer so that growth of the vector does not move timelines already given to the
    // builder or to a test.
    std::vector<std::unique_ptr<TimeLineEditing::TimeLine>> timelines_;
    TestSupport::ScratchFolder scratch_{"menubuilder"};
    int presets_ = 0;
};

} // namespace SimpleMenuTest
