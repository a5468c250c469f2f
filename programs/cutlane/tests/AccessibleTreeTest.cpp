// The real Cutlane as a screen reader meets it: on a private session bus with the accessibility
// bus (at-spi) behind it, its objects read over AT-SPI (atspi-dump.py, with the system's Python
// and its AT-SPI bindings). Every control the window shows by a caption or a hint is named and
// has the role of what it is, the file list and the timeline are lists of their rows and clips,
// the galleries of transitions, menu styles and chapters lists of their items, and no object
// outside the menus is left without a name; the whole tree is kept among the test
// artefacts.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/PrivateBus.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets a variable of this process (inherited by the program) for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* now = std::getenv(name)) {
            saved_ = now;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

struct Accessible
{
    int depth = 0;
    std::string role;
    std::string name;
    bool inMenu = false;
    bool selected = false;
};

// The list items of the list of that name: their names, and how many are selected.
std::vector<std::string> ItemsOf(const std::vector<Accessible>& objects, const std::string& list,
                                 int* selected = nullptr)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].role != "list" || objects[i].name != list) {
            continue;
        }
        for (size_t j = i + 1; j < objects.size() && objects[j].depth > objects[i].depth; ++j) {
            if (objects[j].depth == objects[i].depth + 1 && objects[j].role == "list item") {
                names.push_back(objects[j].name);
                if (selected && objects[j].selected) {
                    ++*selected;
                }
            }
        }
    }
    return names;
}

bool HasList(const std::vector<Accessible>& objects, const std::string& name)
{
    return std::any_of(objects.begin(), objects.end(),
                       [&](const Accessible& o) { return o.role == "list" && o.name == name; });
}

// Whether the dump holds an object of the role and name with a child of the child's role and name.
bool HasChild(const std::vector<Accessible>& objects, const std::string& role, const std::string& name,
              const std::string& childRole, const std::string& childName)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].role != role || objects[i].name != name) {
            continue;
        }
        for (size_t j = i + 1; j < objects.size() && objects[j].depth > objects[i].depth; ++j) {
            if (objects[j].depth == objects[i].depth + 1 && objects[j].role == childRole &&
                objects[j].name == childName) {
                return true;
            }
        }
    }
    return false;
}

std::vector<Accessible> ParseDump(const std::string& text)
{
    std::vector<Accessible> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 5 || fields[2].size() < 2) {
            continue;
        }
        objects.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2].substr(1, fields[2].size() - 2),
                           fields[3] == "menu", fields[4] == "selected"});
    }
    return objects;
}

TEST(AccessibleTree, EveryCaptionedControlIsNamedWithItsRole)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("dbus-daemon");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const TestSupport::ToolResult bindings =
        TestSupport::RunTool({"/usr/bin/python3", "-c", "import gi; gi.require_version('Atspi', '2.0')"});
    if (!bindings.Succeeded()) {
        GTEST_SKIP() << "no AT-SPI bindings for the system's Python: " << bindings.Describe();
    }
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    const ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    // Qt registers with the accessibility bus only when told that a reader listens.
    const ScopedVariable always("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    CutlaneProgram cutlane(TestSupport::Desktop::Openbox);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    // One clip, so the file list has a row and the timeline a clip.
    const std::string clip = cutlane.Files() + "/first.avi";
    std::string error;
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-c:v", "mpeg4"},
                                       clip, &error))
        << error;
    ASSERT_TRUE(cutlane.Start({clip})) << cutlane.Error();

    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + cutlane.Display()};
    options.timeLimit = std::chrono::minutes(3);
    TestSupport::ToolResult dump;
    std::vector<Accessible> objects;
    // Read until the imported clip shows in both lists (the import runs after the window shows).
    const bool imported = TestSupport::WaitFor(
        [&] {
            dump = TestSupport::RunTool({"/usr/bin/python3",
                                         ORBELLE_SOURCE_DIR "/programs/cutlane/tests/atspi-dump.py",
                                         "Cutlane", "120"},
                                        options);
            objects = ParseDump(dump.out);
            return dump.Succeeded() && HasChild(objects, "list", "lvFiles", "list item", clip) &&
                   HasChild(objects, "list", "QivTimeLine", "list item", "first.avi");
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(dump.Succeeded()) << "Cutlane is not on the accessibility bus: " << dump.Describe();
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        std::ofstream(std::string(artifacts) + "/cutlane-atspi.txt") << dump.out;
    }
    // The file list and the timeline are lists, their rows (by the file's path) and clips (by the
    // file's name) named items of them.
    EXPECT_TRUE(imported) << "no list item \"first.avi\" in the file list and the timeline:\n" << dump.out;
    ASSERT_FALSE(objects.empty()) << dump.out;

    // The galleries are lists of their items by their shown names, the chosen one selected: the
    // transitions' categories and transitions and the menu styles.
    const auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    struct Gallery
    {
        const char* list;
        const char* item;
    };
    for (const Gallery& gallery :
         {Gallery{"conTransitionsCategories", "All transitions"}, Gallery{"conTransitions", "Fade Solid"},
          Gallery{"conPresets", "Midnight"}}) {
        int selected = 0;
        const std::vector<std::string> names = ItemsOf(objects, gallery.list, &selected);
        EXPECT_TRUE(contains(names, gallery.item))
            << "no list item \"" << gallery.item << "\" in " << gallery.list;
        EXPECT_EQ(1, selected) << gallery.list;
    }
    // The chapters' gallery, empty before a chapter is set, is a list too.
    EXPECT_TRUE(HasList(objects, "conChapters")) << "the chapters are no list";

    // Controls known by their captions and hints: the tool bar, the player's buttons (hints only),
    // the file list's tip.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"push button", "Add File"},          {"push button", "Recut Now!"},
        {"push button", "Play / Pause"},      {"push button", "Stop"},
        {"push button", "Next frame"},        {"push button", "Full screen"},
        {"label", "Click here to add files"},
    };
    for (const auto& [role, name] : expected) {
        bool found = false;
        for (const Accessible& object : objects) {
            found = found || (object.name == name && object.role == role);
        }
        EXPECT_TRUE(found) << "no " << role << " named \"" << name << "\"";
    }
    // Outside the menus every object is named: the toolkit's inner widgets (a scroll area's
    // viewport) after the control around them.
    for (const Accessible& object : objects) {
        if (!object.inMenu) {
            EXPECT_FALSE(object.name.empty()) << "an unnamed " << object.role << " at depth " << object.depth;
        }
    }
}

} // namespace
