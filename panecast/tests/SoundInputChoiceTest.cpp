// The choice of the sound input over a scripted device list: the stored device while it exists,
// else the stereo mix by the interface language's name (as a device of its own on newer systems,
// as an input of a device on older ones), else the first device; and no device at all.

#include "panecast/SoundInputChoice.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/TSettings.h"

#include "foundation/TLanguageData.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Devices, each with its inputs; notes the devices selected on it.
class ScriptedInputs final : public IPanecastSoundInputs
{
public:
    struct Device
    {
        UnicodeString name;
        std::vector<UnicodeString> inputs;
    };
    explicit ScriptedInputs(std::vector<Device> devices) : devices_(std::move(devices)) {}
    int DevicesCount() override { return static_cast<int>(devices_.size()); }
    UnicodeString DeviceName(int index) override { return devices_.at(index).name; }
    void SelectDevice(int index) override
    {
        selected = index;
        selections.push_back(index);
    }
    int SourcesCount() override
    {
        return selected >= 0 && selected < DevicesCount() ? static_cast<int>(devices_[selected].inputs.size())
                                                          : 0;
    }
    UnicodeString SourceName(int index) override { return devices_.at(selected).inputs.at(index); }

    int selected = -1;
    std::vector<int> selections;

private:
    std::vector<Device> devices_;
};

// The stereo-mix name the main window's translation store gives in a language (1-based).
UnicodeString StereoMixIn(int language)
{
    TsiLang store(nullptr);
    SetUpTranslationStore(&store, u"FormQIVPCMain.CsiLang");
    store.SetActiveLanguage(language);
    return GetTranslatedText(&store, u"IDS_1", StereoMixName);
}

} // namespace

TEST(SoundInputChoice, TheStereoMixNameFollowsTheInterfaceLanguage)
{
    Application->Initialize();
    const std::vector<std::pair<int, UnicodeString>> names = {
        {1, u"Stereo Mix"}, {2, u"Стерео микшер"}, {3, u"Stereomix"},   {4, u"Mixage stéréo"},
        {8, u"Stereo-mix"}, {12, u"Stereomix"},    {13, u"立體聲混音"},
    };
    for (const auto& [language, name] : names) {
        EXPECT_EQ(name, StereoMixIn(language)) << language;
    }
}

TEST(SoundInputChoice, StoredDeviceElseStereoMixElseTheFirst)
{
    Application->Initialize();
    const UnicodeString german = StereoMixIn(3);
    const UnicodeString english = StereoMixIn(1);
    const std::vector<ScriptedInputs::Device> vista = {{u"Mikrofon (USB)", {u"Master"}},
                                                       {u"Stereomix (Realtek)", {u"Master"}}};
    const std::vector<ScriptedInputs::Device> xp = {{u"USB Audio", {u"Mic", u"Line"}},
                                                    {u"Realtek AC97", {u"Mic", u"CD", u"Stereo Mix"}}};
    struct Case
    {
        const char* what;
        std::vector<ScriptedInputs::Device> devices;
        UnicodeString preferred;
        DWORD major;
        UnicodeString storedDevice, storedSource;
        int device, source;
        std::vector<UnicodeString> inputs; // the input list after the choice
    };
    const Case cases[] = {
        {"German interface, the second device is the stereo mix",
         vista,
         german,
         6,
         u"",
         u"",
         1,
         -1,
         {u"Master"}},
        {"English interface: \"Stereo Mix\" is not in \"Stereomix\"",
         vista,
         english,
         6,
         u"",
         u"",
         0,
         -1,
         {u"Master"}},
        {"German on a device named in English: the English name is tried next",
         {{u"Mic", {}}, {u"Stereo Mix (HD Audio)", {u"Master"}}},
         german,
         10,
         u"",
         u"Master",
         1,
         0,
         {u"Master"}},
        {"older systems: the stereo mix is an input of the second device",
         xp,
         english,
         5,
         u"",
         u"",
         1,
         2,
         {u"Mic", u"CD", u"Stereo Mix"}},
        {"older systems without a stereo-mix input: the first device",
         {{u"A", {u"Mic"}}, {u"B", {u"Line"}}},
         german,
         5,
         u"",
         u"Mic",
         0,
         0,
         {u"Mic"}},
        {"a stored device that exists stays chosen",
         vista,
         german,
         6,
         u"Mikrofon (USB)",
         u"Master",
         0,
         0,
         {u"Master"}},
        {"a stored device that is gone is replaced", vista, german, 6, u"Gone", u"Master", 1, 0, {u"Master"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInputs inputs(c.devices);
        TSettings settings;
        settings.AudioDevice = c.storedDevice;
        settings.AudioSource = c.storedSource;
        settings.GrabSound = -1;
        TSettingsDialogValues dialog;
        ChooseSoundInput(inputs, c.preferred, c.major, settings, dialog);
        EXPECT_EQ(c.device, settings.AudioDeviceIndex);
        EXPECT_EQ(c.source, settings.AudioSourceIndex);
        EXPECT_EQ(c.device, dialog.CcmbDevice.ItemIndex);
        EXPECT_EQ(c.device, inputs.selected) << "the grabber holds the chosen device";
        EXPECT_EQ(c.inputs, dialog.CcmbInput.Items);
        ASSERT_EQ(static_cast<int>(c.devices.size()), dialog.CcmbDevice.Count());
        EXPECT_EQ(-1, settings.GrabSound) << "devices exist: the switch stays";
    }
}

TEST(SoundInputChoice, NoDeviceSwitchesSoundOff)
{
    ScriptedInputs inputs({});
    TSettings settings;
    settings.GrabSound = -1;
    settings.AudioDevice = u"USB Audio";
    TSettingsDialogValues dialog;
    dialog.CchbGrabSound = true;
    ChooseSoundInput(inputs, StereoMixName, 6, settings, dialog);
    EXPECT_EQ(0, settings.GrabSound);
    EXPECT_FALSE(dialog.CchbGrabSound);
    EXPECT_EQ(-1, settings.AudioDeviceIndex);
    EXPECT_EQ(-1, settings.AudioSourceIndex);
    EXPECT_EQ(0, dialog.CcmbDevice.Count());
    EXPECT_EQ(0, dialog.CcmbInput.Count());
    EXPECT_TRUE(inputs.selections.empty()) << "nothing to select";
}

// A device chosen later selects it on the grabber and lists its inputs, the first one chosen.
TEST(SoundInputChoice, ARefreshListsTheChosenDevicesInputs)
{
    ScriptedInputs inputs({{u"A", {u"Mic"}}, {u"B", {u"Line", u"CD"}}, {u"C", {}}});
    TSettingsDialogList device{{u"A", u"B", u"C"}, {}, 1};
    TSettingsDialogList input{{u"Mic"}, {}, 0};
    RefreshSoundInputs(inputs, device, input);
    EXPECT_EQ(1, inputs.selected);
    EXPECT_EQ((std::vector<UnicodeString>{u"Line", u"CD"}), input.Items);
    EXPECT_EQ(0, input.ItemIndex);
    device.ItemIndex = 2;
    RefreshSoundInputs(inputs, device, input);
    EXPECT_TRUE(input.Items.empty());
    EXPECT_EQ(-1, input.ItemIndex);
    device.ItemIndex = -1;
    RefreshSoundInputs(inputs, device, input);
    EXPECT_EQ(2, inputs.selected) << "no device chosen: nothing happens";
}
