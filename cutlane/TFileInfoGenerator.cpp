#include "cutlane/TFileInfoGenerator.h"

#include "foundation/TLanguageData.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/VideoFilesCache.h"

#include <cmath>
#include <string>

namespace {

template <class I> Com::ComPtr<I> Query(IUnknown* object)
{
    Com::ComPtr<I> result;
    if (object) {
        object->QueryInterface(__uuidof(I), result.PutVoid());
    }
    return result;
}

template <class I> UnicodeString CodecName(I* format)
{
    Com::Bstr name;
    if (FAILED(OLE_CHECK_REPORT(format->get_CodecName(name.Out())))) {
        return UnicodeString();
    }
    return UnicodeString(name.View());
}

bool ShowsAspectRatio(LONG w, LONG h, LONG ax, LONG ay)
{
    const bool wide = ax == 16 && ay == 9;
    const bool narrow = ax == 4 && ay == 3;
    return (w == 720 && (h == 576 || h == 480) && (wide || narrow)) || (w == 1440 && h == 1080 && wide);
}

} // namespace

TFileInfoGenerator::TFileInfoGenerator(TComponent* AOwner) : TDataModule(AOwner)
{
    SetName(u"FileInfoGenerator");
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FileInfoGenerator.siLang1");
}

VideoFileInfo* TFileInfoGenerator::Generate(TimeLineEditing::VideoSource* source)
{
    auto* info = new VideoFileInfo();
    if (source) {
        info->Name = source->FileName();
    }
    info->Lines->Add(VideoLine(source));
    info->Lines->Add(AudioLine(source));
    return info;
}

UnicodeString TFileInfoGenerator::VideoLine(TimeLineEditing::VideoSource* source)
{
    Com::ComPtr<IQivVideoFormat> format = GetVideoFormat(source);
    if (!format) {
        return UnicodeString();
    }
    LONG w = 0;
    LONG h = 0;
    LONG ax = 0;
    LONG ay = 0;
    DOUBLE rate = 0;
    OLE_CHECK_REPORT(format->get_Width(&w));
    OLE_CHECK_REPORT(format->get_Height(&h));
    OLE_CHECK_REPORT(format->get_AspectRatioX(&ax));
    OLE_CHECK_REPORT(format->get_AspectRatioY(&ay));
    OLE_CHECK_REPORT(format->get_FrameRate(&rate));
    UnicodeString line = CodecName(format.Get()) + u", " + IntToStr(w) + u"x" + IntToStr(h);
    if (ShowsAspectRatio(w, h, ax, ay)) {
        line += u" " + IntToStr(ax) + u":" + IntToStr(ay);
    }
    return line + u", " + FrameRateText(rate) + u" " + siLang1->GetText(u"IDS_1");
}

UnicodeString TFileInfoGenerator::AudioLine(TimeLineEditing::VideoSource* source)
{
    Com::ComPtr<IQivAudioFormat> format = GetAudioFormat(source);
    if (!format) {
        return UnicodeString();
    }
    LONG rate = 0;
    LONG channels = 0;
    OLE_CHECK_REPORT(format->get_SampleRate(&rate));
    OLE_CHECK_REPORT(format->get_Channels(&channels));
    return CodecName(format.Get()) + u", " + IntToStr(rate) + u" " + siLang1->GetText(u"IDS_2") + u", " +
           IntToStr(channels) + u" " + siLang1->GetText(u"IDS_3");
}

UnicodeString FrameRateText(double rate)
{
    const long long thousandths = std::llround(rate * 1000.0);
    UnicodeString text = IntToStr(static_cast<int>(thousandths / 1000));
    long long fraction = thousandths % 1000;
    if (fraction < 0) {
        fraction = -fraction;
    }
    if (fraction != 0) {
        std::u16string digits = {static_cast<char16_t>(u'0' + fraction / 100),
                                 static_cast<char16_t>(u'0' + fraction / 10 % 10),
                                 static_cast<char16_t>(u'0' + fraction % 10)};
        while (!digits.empty() && digits.back() == u'0') {
            digits.pop_back();
        }
        text += UnicodeString(std::u16string(1, FormatSettings.DecimalSeparator) + digits);
    }
    return text;
}

Com::ComPtr<IQivVideoFormat> GetVideoFormat(TimeLineEditing::Source* source)
{
    IUnknown* format = nullptr;
    if (!source || !source->GetVideoFormat(&format) || !format) {
        return {};
    }
    Com::ComPtr<IUnknown> held = Com::ComPtr<IUnknown>::Adopt(format);
    return Query<IQivVideoFormat>(held.Get());
}

Com::ComPtr<IQivAudioFormat> GetAudioFormat(TimeLineEditing::Source* source)
{
    IUnknown* format = nullptr;
    if (!source || !source->GetAudioFormat(&format) || !format) {
        return {};
    }
    Com::ComPtr<IUnknown> held = Com::ComPtr<IUnknown>::Adopt(format);
    return Query<IQivAudioFormat>(held.Get());
}

UnicodeString GetAudioTrackName(TimeLineEditing::VideoSource* source, int track)
{
    if (!source || !TimeLineEditing::gVideoFilesCache) {
        return UnicodeString();
    }
    Com::ComPtr<IQivVideoFileSetting> setting;
    if (IQivVideoFilesCache* cache = TimeLineEditing::gVideoFilesCache->Lock()) {
        const Com::Bstr name(source->FileName().Std());
        OLE_CHECK_REPORT(cache->GetFileSetting(name.Get(), setting.Put()));
        TimeLineEditing::gVideoFilesCache->Unlock();
    }
    if (!setting) {
        return UnicodeString();
    }
    if (Com::ComPtr<IQivVideoFileSetting2> second = Query<IQivVideoFileSetting2>(setting.Get())) {
        OLE_CHECK_REPORT(second->SelectVideoTrack(source->GetVideoTrack() < 0 ? 0 : source->GetVideoTrack()));
    }
    Com::ComPtr<IUnknown> any;
    if (FAILED(OLE_CHECK_REPORT(setting->get_audioFormat(track, any.Put())))) {
        return UnicodeString();
    }
    Com::ComPtr<IQivAudioFormat> format = Query<IQivAudioFormat>(any.Get());
    if (!format) {
        return UnicodeString();
    }
    UnicodeString language;
    if (Com::ComPtr<IQivLanguageSetting> languages = Query<IQivLanguageSetting>(setting.Get())) {
        VARIANT_BOOL exists = VARIANT_FALSE;
        if (SUCCEEDED(OLE_CHECK_REPORT(languages->get_LanguageCodeExists(track, &exists))) &&
            exists != VARIANT_FALSE) {
            Com::Bstr text;
            if (SUCCEEDED(OLE_CHECK_REPORT(languages->get_LanguageText(track, text.Out())))) {
                language = UnicodeString(text.View());
            }
        }
    }
    const UnicodeString codec = CodecName(format.Get());
    return language.IsEmpty() ? codec : language + u" - " + codec;
}

TimeLineEditing::VideoSource* GetVideoSource(TimeLineEditing::BaseLineObject* object)
{
    auto* clip = dynamic_cast<TimeLineEditing::BaseSourceLineObject*>(object);
    return clip ? dynamic_cast<TimeLineEditing::VideoSource*>(clip->GetSource()) : nullptr;
}
