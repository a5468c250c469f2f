// The effect document reader on arbitrary text: the document is loaded twice (the second load
// compares every effect with the first), then every mask group's shape is built for a frame, and
// the text is read as an effect timeline and as a mask shape. No outside objects are created, so
// nothing is rendered.

#include "components/effects/EffectTimeline.h"
#include "components/effects/LayerEffects.h"
#include "components/effects/SourceLayer.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class NoObjects : public Effectdesk::LayerObjects
{
public:
    Com::ComPtr<IImageTransforms> CreateTransforms() override { return {}; }
    std::unique_ptr<Effectdesk::VideoSource> CreateSource() override { return nullptr; }
    Com::ComPtr<IQivOverlayPainter> CreatePainter() override { return {}; }
    Com::ComPtr<IQivVideoFilesCache> CreateVideoFilesCache() override { return {}; }
    Com::ComPtr<IQivImageFilesCache> CreateImageFilesCache() override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        CoInitialize(nullptr);
        static CGdiPlusInit gdiplus;
        gdiplus.Init();
        return true;
    }();
    (void)ready;
    std::u16string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(char16_t(data[i]));
    }
    Effectdesk::CSourceLayer layer(std::make_shared<NoObjects>());
    layer.Load(text);
    layer.Load(text);
    for (const auto& effect : layer.Effects()) {
        if (effect->IsMask()) {
            static_cast<Effectdesk::CMaskEffect&>(*effect).mask.BuildPath(64, 48);
        }
        std::u16string xml;
        effect->AppendXml(xml);
    }
    layer.Seek(1);
    (void)layer.ReadVideo();
    layer.Close();

    PictureLab::Serialize::Core::EffectTimeline timeline;
    timeline.FromXmlString(text);
    double out = 0;
    timeline.Completeness(1, out);
    timeline.Phase(1, out);
    Effectdesk::CNewMask mask;
    if (mask.FromXmlNode(text)) {
        mask.BuildPath(64, 48);
        PictureLab::Serialize::ByteStream stream;
        mask.Write(&stream);
        Effectdesk::CNewMask copy;
        copy.Read(&stream);
    }
    return 0;
}
