#include "capture/AVProfile.h"

#include "capture/ProfileXmlText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"

#include <cstdint>

namespace PX3 {

namespace {

// The format serializer of the format-settings component; empty when it cannot be created.
Com::ComPtr<IQivMediaFormatSerialize> CreateSerializer()
{
    Com::ComPtr<IUnknown> object;
    if (FAILED(CoCreateInstance(CLSID_CQivMediaFormatSerialize, nullptr, CLSCTX_ALL, IID_IUnknown,
                                object.PutVoid())) ||
        !object) {
        return {};
    }
    OleRun(object.Get());
    return object.As<IQivMediaFormatSerialize>();
}

// The format object serialised in the `format` child of `info`, or none.
Com::ComPtr<IUnknown> LoadFormat(IQivMediaFormatSerialize* serializer, const XML::XMLNodeWrapper& info)
{
    if (!info.IsValid()) {
        return {};
    }
    XML::XMLNodeWrapper format = info.FindNode(u"format");
    if (!format.IsValid()) {
        return {};
    }
    const Com::Bstr xml(Detail::NodeXml(format).Std());
    Com::ComPtr<IUnknown> object;
    if (FAILED(serializer->LoadFromXML(xml.Get(), object.Put()))) {
        return {};
    }
    return object;
}

// Appends the format serialised as a `format` element to `info`; true when that worked.
bool SaveFormat(IQivMediaFormatSerialize* serializer, IUnknown* format, XML::XMLNodeWrapper& info)
{
    const Com::Bstr elementName(u"format");
    Com::Bstr xml;
    if (serializer->SaveToXML(format, elementName.Get(), xml.Out()) != S_OK) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(UnicodeString(xml.View()).c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    if (!root.IsValid()) {
        return false;
    }
    return info.AppendNode(root).IsValid();
}

XML::XMLNodeWrapper FindOrAppend(XML::XMLNodeWrapper& node, const char16_t* name)
{
    XML::XMLNodeWrapper child = node.FindNode(name);
    return child.IsValid() ? child : node.AppendNode(name);
}

// A quotient of a 32-bit product, computed in floating point and truncated toward zero.
int32_t ScaledSize(int32_t a, int32_t b, int32_t divisor)
{
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    return static_cast<int32_t>(static_cast<double>(product) / divisor);
}

// A new copy, as `I`, of the format the video-file object hands out through `get`.
template <class I> HRESULT DuplicateFormat(HRESULT get, const Com::ComPtr<IUnknown>& offered, I** result)
{
    if (FAILED(get) || !offered) {
        return E_FAIL;
    }
    Com::ComPtr<I> format = offered.As<I>();
    if (!format) {
        return E_FAIL;
    }
    Com::ComPtr<IUnknown> copy;
    if (FAILED(format->CreateDuplicate(copy.Put())) || !copy) {
        return E_FAIL;
    }
    Com::ComPtr<I> typed = copy.As<I>();
    if (!typed) {
        return E_FAIL;
    }
    *result = typed.Detach();
    return S_OK;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MediaFormatInformer

AVProfile::MediaFormatInformer::MediaFormatInformer()
{
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

AVProfile::MediaFormatInformer::~MediaFormatInformer()
{
    videoFile_.Reset();
    if (comInitialised_) {
        CoUninitialize();
    }
}

AVProfile::MediaFormatInformer& AVProfile::MediaFormatInformer::Instance()
{
    static MediaFormatInformer informer;
    return informer;
}

bool AVProfile::MediaFormatInformer::SelectFileType(int fileType)
{
    if (!videoFile_) {
        Com::ComPtr<IUnknown> object;
        if (FAILED(
                CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid())) ||
            !object) {
            return false;
        }
        OleRun(object.Get());
        videoFile_ = object.As<IVideoFile3>();
        if (!videoFile_) {
            return false;
        }
    }
    LONG current = 0;
    if (FAILED(videoFile_->get_VideoFileType(&current)) || current != fileType) {
        if (FAILED(videoFile_->put_VideoFileType(fileType))) {
            return false;
        }
    }
    return true;
}

HRESULT AVProfile::MediaFormatInformer::GetDefaultVideoFormat(int fileType, int index,
                                                              IQivVideoFormat** result)
{
    if (!result) {
        return E_POINTER;
    }
    *result = nullptr;
    if (!SelectFileType(fileType)) {
        return E_FAIL;
    }
    Com::ComPtr<IUnknown> offered;
    HRESULT hr = videoFile_->get_availableVideoFormat(index, offered.Put());
    return DuplicateFormat(hr, offered, result);
}

HRESULT AVProfile::MediaFormatInformer::GetDefaultAudioFormat(int fileType, int index,
                                                              IQivAudioFormat** result)
{
    if (!result) {
        return E_POINTER;
    }
    *result = nullptr;
    if (!SelectFileType(fileType)) {
        return E_FAIL;
    }
    Com::ComPtr<IUnknown> offered;
    HRESULT hr = videoFile_->get_availableAudioFormat(index, offered.Put());
    return DuplicateFormat(hr, offered, result);
}

// ---------------------------------------------------------------------------------------------
// AVProfile

AVProfile::AVProfile(int fileType)
{
    MediaFormatInformer& informer = MediaFormatInformer::Instance();
    Com::ComPtr<IQivVideoFormat> video;
    if (SUCCEEDED(informer.GetDefaultVideoFormat(fileType, 0, video.Put()))) {
        VideoFormat.Set(video.Get());
    }
    Com::ComPtr<IQivAudioFormat> audio;
    if (SUCCEEDED(informer.GetDefaultAudioFormat(fileType, 0, audio.Put()))) {
        AudioFormat.Set(audio.Get());
    }
}

AVProfile::~AVProfile() = default;

bool AVProfile::Read(const XML::XMLNodeWrapper& node)
{
    LocalizedXMLProfile::Read(node);
    try {
        Com::ComPtr<IQivMediaFormatSerialize> serializer = CreateSerializer();
        if (!serializer) {
            return false;
        }
        Com::ComPtr<IQivVideoFormat> video =
            LoadFormat(serializer.Get(), node.FindNode(u"videoinfo")).As<IQivVideoFormat>();
        Com::ComPtr<IQivAudioFormat> audio =
            LoadFormat(serializer.Get(), node.FindNode(u"audioinfo")).As<IQivAudioFormat>();
        XML::XMLNodeWrapper actions = node.FindNode(u"final_actions");
        if (actions.IsValid()) {
            FinalActions.Load(actions);
        }
        XML::XMLNodeWrapper additional = node.FindNode(u"AdditionalParam");
        if (additional.IsValid()) {
            AdditionalParam = Detail::NodeXml(additional);
        }
        bool v = SetVideoFormat(video.Get(), true);
        bool a = SetAudioFormat(audio.Get(), true);
        return v || a;
    } catch (...) {
        return false;
    }
}

bool AVProfile::Write(XML::XMLNodeWrapper& node)
{
    try {
        XMLProfile::Write(node);
        Com::ComPtr<IQivMediaFormatSerialize> serializer = CreateSerializer();
        if (!serializer) {
            return false;
        }
        bool written = false;
        XML::XMLNodeWrapper videoInfo = FindOrAppend(node, u"videoinfo");
        videoInfo.SetAttributeValue(u"filetype", GetFileType());
        if (VideoFormat.Get()) {
            written = SaveFormat(serializer.Get(), VideoFormat.Get(), videoInfo) || written;
        }
        XML::XMLNodeWrapper audioInfo = FindOrAppend(node, u"audioinfo");
        if (AudioFormat.Get()) {
            written = SaveFormat(serializer.Get(), AudioFormat.Get(), audioInfo) || written;
        }
        XML::XMLNodeWrapper actions = FindOrAppend(node, u"final_actions");
        FinalActions.Save(actions);
        if (!AdditionalParam.IsEmpty()) {
            XML::XMLDocumentWrapper document;
            if (document.LoadXML(AdditionalParam.c_str())) {
                XML::XMLNodeWrapper root = document.GetRootNode();
                if (root.IsValid()) {
                    node.AppendNode(root);
                }
            }
        }
        return written;
    } catch (...) {
        return false;
    }
}

HRESULT AVProfile::CreateVideoFormat(IUnknown** result, IUnknown* source)
{
    if (!result) {
        return E_POINTER;
    }
    *result = nullptr;
    if (!VideoFormat.Get()) {
        return E_FAIL;
    }
    Com::ComPtr<IUnknown> copy;
    if (FAILED(VideoFormat.Get()->CreateDuplicate(copy.Put())) || !copy) {
        return E_FAIL;
    }
    Com::ComPtr<IQivVideoFormat> d = copy.As<IQivVideoFormat>();
    if (!d) {
        return E_FAIL;
    }
    LONG sw = 320;
    LONG sh = 240;
    DOUBLE sf = 25.0;
    LONG ax = 0;
    LONG ay = 0;
    Com::ComPtr<IQivVideoFormat> s;
    if (source && SUCCEEDED(source->QueryInterface(IID_IQivVideoFormat, s.PutVoid())) && s) {
        OLE_CHECK_REPORT(s->get_Width(&sw));
        OLE_CHECK_REPORT(s->get_Height(&sh));
        OLE_CHECK_REPORT(s->get_FrameRate(&sf));
        OLE_CHECK_REPORT(s->get_AspectRatioX(&ax));
        OLE_CHECK_REPORT(s->get_AspectRatioY(&ay));
    }
    DOUBLE rate = 0;
    OLE_CHECK_REPORT(d->get_FrameRate(&rate));
    if (rate == 0.0) {
        d->put_FrameRate(sf);
    }
    LONG w = 0;
    LONG h = 0;
    OLE_CHECK_REPORT(d->get_Width(&w));
    OLE_CHECK_REPORT(d->get_Height(&h));
    bool aspectValid = ax >= 1 && ay >= 1;
    if (w == 0 && h == 0) {
        if (aspectValid) {
            int32_t t = ScaledSize(sh, ax, ay);
            if (t >= sw) {
                w = t;
                h = sh;
            } else {
                w = sw;
                h = ScaledSize(sw, ay, ax);
            }
        } else {
            w = sw;
            h = sh;
        }
    } else if (w == 0) {
        w = aspectValid ? ScaledSize(h, ax, ay) : sw;
    } else if (h == 0) {
        h = aspectValid ? ScaledSize(w, ay, ax) : sh;
    }
    w = (w / 2) * 2;
    h = (h / 2) * 2;
    d->put_Width(w);
    d->put_Height(h);
    LONG dx = 0;
    LONG dy = 0;
    OLE_CHECK_REPORT(d->get_AspectRatioX(&dx));
    OLE_CHECK_REPORT(d->get_AspectRatioY(&dy));
    if (dx == 0 && dy == 0) {
        d->put_AspectRatioX(w);
        d->put_AspectRatioY(h);
    }
    return d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(result));
}

HRESULT AVProfile::CreateAudioFormat(IUnknown** result, IUnknown* source)
{
    if (!result) {
        return E_POINTER;
    }
    *result = nullptr;
    if (!AudioFormat.Get()) {
        return S_OK;
    }
    Com::ComPtr<IUnknown> copy;
    if (FAILED(AudioFormat.Get()->CreateDuplicate(copy.Put())) || !copy) {
        return E_FAIL;
    }
    Com::ComPtr<IQivAudioFormat> d = copy.As<IQivAudioFormat>();
    if (!d) {
        return E_FAIL;
    }
    Com::ComPtr<IQivAudioFormat> s;
    if (source) {
        source->QueryInterface(IID_IQivAudioFormat, s.PutVoid());
    }
    LONG value = 0;
    OLE_CHECK_REPORT(d->get_SampleRate(&value));
    if (value == 0) {
        LONG rate = 44100;
        if (s) {
            OLE_CHECK_REPORT(s->get_SampleRate(&rate));
        }
        d->put_SampleRate(rate);
    }
    value = 0;
    OLE_CHECK_REPORT(d->get_SampleSize(&value));
    if (value == 0) {
        LONG size = 16;
        if (s) {
            OLE_CHECK_REPORT(s->get_SampleSize(&size));
        }
        d->put_SampleSize(size);
    }
    value = 0;
    OLE_CHECK_REPORT(d->get_Channels(&value));
    if (value == 0) {
        LONG channels = 2;
        if (s) {
            OLE_CHECK_REPORT(s->get_Channels(&channels));
        }
        d->put_Channels(channels);
    }
    return d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(result));
}

int AVProfile::GetFileType()
{
    return 0;
}

bool AVProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (keepValues) {
        return true;
    }
    format->put_Width(GetWidth());
    format->put_Height(GetHeight());
    format->put_FrameRate(GetFrameRate());
    format->put_Bitrate(GetVideoBitrate());
    format->put_AspectRatioX(GetAspectRatioX());
    format->put_AspectRatioY(GetAspectRatioY());
    return true;
}

bool AVProfile::AcceptAudioFormat(IQivAudioFormat* format, bool keepValues)
{
    if (AudioFormat.Get() && !keepValues) {
        Com::ComPtr<IQivRMAudioFormat> realMedia;
        if (FAILED(format->QueryInterface(IID_IQivRMAudioFormat, realMedia.PutVoid())) || !realMedia) {
            format->put_SampleRate(GetSampleRate());
            format->put_SampleSize(GetSampleSize());
            format->put_Channels(GetChannels());
            format->put_Bitrate(GetAudioBitrate());
        }
    }
    return true;
}

namespace {

template <class I> LONG ReadLong(I* format, HRESULT (STDMETHODCALLTYPE I::*get)(LONG*))
{
    if (!format) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT((format->*get)(&value));
    return value;
}

template <class I> void WriteLong(I* format, HRESULT (STDMETHODCALLTYPE I::*put)(LONG), LONG value)
{
    if (format) {
        (format->*put)(value);
    }
}

} // namespace

int AVProfile::GetWidth()
{
    return ReadLong(VideoFormat.Get(), &IQivVideoFormat::get_Width);
}

int AVProfile::GetHeight()
{
    return ReadLong(VideoFormat.Get(), &IQivVideoFormat::get_Height);
}

double AVProfile::GetFrameRate()
{
    if (!VideoFormat.Get()) {
        return 0.0;
    }
    DOUBLE rate = 0.0;
    OLE_CHECK_REPORT(VideoFormat.Get()->get_FrameRate(&rate));
    return rate;
}

int AVProfile::GetVideoBitrate()
{
    return ReadLong(VideoFormat.Get(), &IQivVideoFormat::get_Bitrate);
}

int AVProfile::GetAspectRatioX()
{
    return ReadLong(VideoFormat.Get(), &IQivVideoFormat::get_AspectRatioX);
}

int AVProfile::GetAspectRatioY()
{
    return ReadLong(VideoFormat.Get(), &IQivVideoFormat::get_AspectRatioY);
}

int AVProfile::GetChannels()
{
    return ReadLong(AudioFormat.Get(), &IQivAudioFormat::get_Channels);
}

int AVProfile::GetSampleRate()
{
    return ReadLong(AudioFormat.Get(), &IQivAudioFormat::get_SampleRate);
}

int AVProfile::GetSampleSize()
{
    return ReadLong(AudioFormat.Get(), &IQivAudioFormat::get_SampleSize);
}

int AVProfile::GetAudioBitrate()
{
    return ReadLong(AudioFormat.Get(), &IQivAudioFormat::get_Bitrate);
}

UnicodeString AVProfile::GetFileExtension()
{
    return UnicodeString();
}

void AVProfile::SetWidth(int value)
{
    WriteLong(VideoFormat.Get(), &IQivVideoFormat::put_Width, value);
}

void AVProfile::SetHeight(int value)
{
    WriteLong(VideoFormat.Get(), &IQivVideoFormat::put_Height, value);
}

void AVProfile::SetFrameRate(double value)
{
    if (VideoFormat.Get()) {
        VideoFormat.Get()->put_FrameRate(value);
    }
}

void AVProfile::SetVideoBitrate(int value)
{
    WriteLong(VideoFormat.Get(), &IQivVideoFormat::put_Bitrate, value);
}

void AVProfile::SetAspectRatioX(int value)
{
    WriteLong(VideoFormat.Get(), &IQivVideoFormat::put_AspectRatioX, value);
}

void AVProfile::SetAspectRatioY(int value)
{
    WriteLong(VideoFormat.Get(), &IQivVideoFormat::put_AspectRatioY, value);
}

void AVProfile::SetChannels(int value)
{
    WriteLong(AudioFormat.Get(), &IQivAudioFormat::put_Channels, value);
}

void AVProfile::SetSampleRate(int value)
{
    WriteLong(AudioFormat.Get(), &IQivAudioFormat::put_SampleRate, value);
}

void AVProfile::SetSampleSize(int value)
{
    WriteLong(AudioFormat.Get(), &IQivAudioFormat::put_SampleSize, value);
}

void AVProfile::SetAudioBitrate(int value)
{
    WriteLong(AudioFormat.Get(), &IQivAudioFormat::put_Bitrate, value);
}

bool AVProfile::SetVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!format || !AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    VideoFormat.Set(format);
    return true;
}

bool AVProfile::SetAudioFormat(IQivAudioFormat* format, bool keepValues)
{
    if (format && !AcceptAudioFormat(format, keepValues)) {
        return false;
    }
    AudioFormat.Set(format);
    return true;
}

HRESULT AVProfile::QueryVideoFormat(REFIID iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!VideoFormat.Get()) {
        return E_FAIL;
    }
    return VideoFormat.Get()->QueryInterface(iid, out);
}

HRESULT AVProfile::QueryAudioFormat(REFIID iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!AudioFormat.Get()) {
        return E_FAIL;
    }
    return AudioFormat.Get()->QueryInterface(iid, out);
}

} // namespace PX3
