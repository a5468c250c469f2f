// Feeds the input, as a "Preset.xml" of a downloaded preset pack reaches the model, to the preset
// metadata reader, with the default converter (relative to the file's folder) and with one of
// the caller's. Every input must end without a crash, a leak or a hang; what was read must copy
// whole, and the display name must always be the name or one of its non-empty translations.

#include "discmenu/model/PathConverter.h"
#include "discmenu/model/PresetMetadata.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// This process's metadata file, rewritten for every input.
const std::filesystem::path& InputFile()
{
    static const std::filesystem::path file = [] {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("preset-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder / "Preset.xml";
    }();
    return file;
}

bool NameOrTranslation(const Presets::PresetMetadata& metadata)
{
    if (metadata.GetDisplayName() == metadata.GetName()) {
        return true;
    }
    const Presets::PresetMetadata::Translator& translator = metadata.GetTranslator();
    for (int i = 0; i < translator.GetCount(); ++i) {
        if (!translator.GetEntry(i).second.IsEmpty() &&
            translator.GetEntry(i).second == metadata.GetDisplayName()) {
            return true;
        }
    }
    return false;
}

void Check(const UnicodeString& file, EditorBase::PathConverter* converter)
{
    Presets::PresetMetadata metadata;
    if (!metadata.LoadFromFile(file, converter)) {
        return;
    }
    const Presets::PresetMetadata::Translator& translator = metadata.GetTranslator();
    for (int i = 0; i < translator.GetCount(); ++i) {
        metadata.SetLanguage(translator.GetEntry(i).first);
        if (!NameOrTranslation(metadata)) {
            __builtin_trap();
        }
    }
    Presets::PresetMetadata copy(metadata);
    if (!(copy.GetDisplayName() == metadata.GetDisplayName()) ||
        copy.GetTranslator().GetCount() != translator.GetCount() ||
        copy.GetFilter() != metadata.GetFilter() ||
        !(copy.GetThumbnailPath() == metadata.GetThumbnailPath())) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const UnicodeString file(Platform::Utf8ToUtf16(InputFile().string()).c_str());
    Check(file, nullptr);
    EditorBase::PathConverter converter(u"/presets/Main/");
    Check(file, &converter);
    // The translation text on its own, as any text may reach it.
    Presets::PresetMetadata::Translator translator;
    translator.Parse(UnicodeString(
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)).c_str()));
    return 0;
}
