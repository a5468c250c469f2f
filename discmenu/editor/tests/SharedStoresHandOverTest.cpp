// The program's files caches handed to a menu control: a cache hands its component over while it
// holds its lock and unlocks once after; a cache whose component could not be made returns null
// from Lock, takes no lock, hands nothing over and is not unlocked.

#include "discmenu/editor/SharedStoresHandOver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that is only pointed to.
struct Component : IUnknown
{
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// A files cache as the hand-over uses it: its component or null, and how its lock was used.
struct Cache
{
    IUnknown* component = nullptr;
    int locks = 0;
    int unlocks = 0;
    bool held = false;

    IUnknown* Lock()
    {
        ++locks;
        if (!component) {
            return nullptr;
        }
        held = true;
        return component;
    }
    void Unlock()
    {
        ++unlocks;
        held = false;
    }
};

struct Option
{
    std::u16string name;
    VARTYPE type;
    IUnknown* object;
    bool cacheHeld;
};

// A control that records the options it is given and whether their cache held its lock then.
struct Control
{
    const Cache* video = nullptr;
    const Cache* image = nullptr;
    std::vector<Option> options;

    HRESULT SetAdditionalParam(const std::u16string& name, const VARIANT& value)
    {
        const Cache* owner = name == u"SetVideoFilesCache" ? video : image;
        options.push_back({name, value.vt, value.punkVal, owner && owner->held});
        return S_OK;
    }
};

TEST(SharedStoresHandOverTest, OnlyACacheThatLockedHandsOverAndUnlocks)
{
    Component videoComponent, imageComponent;
    const struct
    {
        const char* what;
        bool video;
        bool image;
    } cases[] = {
        {"both components", true, true},
        {"no video component", false, true},
        {"no image component", true, false},
        {"no component", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cache video{c.video ? &videoComponent : nullptr};
        Cache image{c.image ? &imageComponent : nullptr};
        Control control{&video, &image, {}};
        MenuBuild::HandOverFilesCache(control, u"SetVideoFilesCache", &video);
        MenuBuild::HandOverFilesCache(control, u"SetImageFilesCache", &image);

        std::vector<std::u16string> names;
        for (const Option& option : control.options) {
            names.push_back(option.name);
            EXPECT_EQ(option.type, VT_DISPATCH);
            EXPECT_TRUE(option.cacheHeld) << "handed over outside the cache's lock";
            EXPECT_EQ(option.object, option.name == u"SetVideoFilesCache"
                                         ? static_cast<IUnknown*>(&videoComponent)
                                         : static_cast<IUnknown*>(&imageComponent));
        }
        std::vector<std::u16string> expected;
        if (c.video) {
            expected.push_back(u"SetVideoFilesCache");
        }
        if (c.image) {
            expected.push_back(u"SetImageFilesCache");
        }
        EXPECT_EQ(names, expected);
        for (const Cache* cache : {&video, &image}) {
            EXPECT_EQ(cache->locks, 1);
            EXPECT_EQ(cache->unlocks, cache->component ? 1 : 0);
            EXPECT_FALSE(cache->held);
        }
    }
    // A program without the cache at all hands nothing over.
    Control control;
    MenuBuild::HandOverFilesCache(control, u"SetVideoFilesCache", static_cast<Cache*>(nullptr));
    EXPECT_TRUE(control.options.empty());
}

} // namespace
