/*
 * Supplies a project that is awkward to copy and save, in two steps. The XML text is parsed into a
 * TimeLine first, then AddAwkwardValues sets through the object interface what such text cannot
 * carry faithfully. The second step depends on the first: it casts and indexes objects at fixed
 * places without checking that they exist, so changing the first clip, its video effect, the first
 * picture-in-picture object or the markers in the text affects it too. Its assertions only leave
 * the function itself, so a caller has to test HasFatalFailure before going on.
 */
#pragma once

// The rich project of the copy and save tests: every object class of the document, read
// without receivers, and the values its XML form changes or loses.

#include "ModelTestSupport.h"

#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Effect.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLinesGroup.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <limits>
#include <string>
#include <vector>

namespace ModelTest {

// A project with every object kind, read without receivers: the copies meet the receiver.
inline constexpr char16_t kProject[] =
    u"<TimeLine version='1' data='root' timebinding='0' resizetype='3'>"
    u"<SourceGroup volume='80' enabled='0' data='sg'><Lines>"
    u"<Line data='main' enabled='1' locked='1'><Objects>"
    u"<Object begin='0' end='1000' caption='v1' speed='1.5' loop='0' loopbegin='3.25' mute='1' data='o1'>"
    u"<ColorCorrection data='cc'><Effect id='5' begin='0.1' end='0.9' fadein='0.2' fadeout='0.7' enabled='0'>"
    u"<Properties><Property varianttype='5' gain='1.5'/><Property varianttype='8' label='x y'/></Properties>"
    u"<Mask type='3' data='m'><Rect left='0.1' top='0.2' right='0.8' bottom='0.9'/>"
    u"<Points><Point x='0.1' y='0.2'/><Point x='0.5' y='0.6'/></Points></Mask></Effect></ColorCorrection>"
    u"<InitialVideoEffects><Effect id='2'/></InitialVideoEffects>"
    u"<VideoEffects><Effect id='7'/></VideoEffects><AudioEffects><Effect id='9'/></AudioEffects>"
    u"<AudioEnvelope type='2' enabled='1' data='env'><Points><Point time='0' value='0.5'/>"
    u"<Point time='500' value='0.25'/></Points></AudioEnvelope>"
    u"<Stabilization enabled='1' level='0.7' zoom='1.2' dualmode='1' fixaspectborder='1'/>"
    u"<Source sourcetype='video' filename='replace-me.mp4' sourcebegin='10' sourceend='1010' audiotrack='1' "
    u"videotrack='0' subpicturetrack='2' cropscale='2' correctaspectx='16' correctaspecty='9'/>"
    u"<VideoCompose id='12' htiles='2' vtiles='3' randomnumber='99' data='vc'/><AudioCompose id='4'/>"
    u"</Object>"
    u"<Object begin='900' end='2000' caption='image'><Source sourcetype='image' filename='pic.png' "
    u"width='640' "
    u"height='480' color='255'><Rect left='1' top='2' right='300' bottom='200'/></Source></Object>"
    u"<Object begin='2000' end='3000'><Source sourcetype='video' filename='gone.mp4'/></Object>"
    u"<Object begin='3000' end='4000'><Source sourcetype='color' color='123'/></Object>"
    u"<Object begin='4000' end='5000'><Source sourcetype='audio' filename='gone.wav'/></Object>"
    u"<Object begin='5000' end='6000' caption='after the end'><Source sourcetype='color' color='1'/></Object>"
    u"</Objects></Line>"
    u"<Line data='second'><Objects><Object begin='0' end='10'><Source sourcetype='color' color='2'/>"
    u"</Object></Objects></Line>"
    u"</Lines></SourceGroup>"
    u"<DeletionGroup><Lines><Line data='del'><Objects><Object begin='100' end='200' caption='cut'/>"
    u"</Objects></Line><Line/></Lines></DeletionGroup>"
    u"<VideoEffectGroup enabled='0' data='veg'><Lines><Line><Objects>"
    u"<Object begin='0' end='500'><Effects><Effect id='31'><Properties><Property varianttype='3' n='4'/>"
    u"</Properties></Effect></Effects></Object>"
    u"<Object begin='0' end='300' caption='same begin'/></Objects></Line><Line enabled='0'/></Lines>"
    u"</VideoEffectGroup>"
    u"<TextGroup><Lines><Line><Objects><Object begin='10' end='20'><Effects><Effect id='600'>"
    u"<Properties><Property varianttype='8' text='Hello'/></Properties></Effect></Effects></Object>"
    u"</Objects></Line></Lines></TextGroup>"
    u"<AudioEffectGroup><Lines><Line locked='1'><Objects><Object begin='1' end='2'/></Objects></Line>"
    u"</Lines></AudioEffectGroup>"
    u"<PipGroup volume='50'><Lines><Line><Objects>"
    u"<Object begin='100' end='900'><Source sourcetype='video' filename='pip.mp4' sourcebegin='0' "
    u"sourceend='800'/><Trajectory type='1' aspect='1.5' data='t'><Static x='0.3' y='0.4' scale='0.25' "
    u"angle='10'/><Points><Point time='0' x='0.1' y='0.2' x1='0.3' y1='0.4' x2='0.5' y2='0.6' scale='0.7' "
    u"angle='-45'/><Point time='400' x='0.9' y='0.8'/></Points></Trajectory>"
    u"<Chromokey color='00FF00  ' threshold='20' enabled='1' edgessmooth='50'/>"
    u"<VideoCompose id='3' duration='0.25'/><VideoCompose id='4' duration='0.5'/>"
    u"<Transparency value='128'/></Object>"
    u"<Object begin='900' end='1000'><Source sourcetype='image' filename='gone.png' color='9'/></Object>"
    u"</Objects></Line></Lines></PipGroup>"
    u"<MixGroup volume='120'><Lines><Line><Objects><Object begin='0' end='700'>"
    u"<Source sourcetype='audio' filename='music.wav' sourcebegin='0' sourceend='700' audiotrack='2'/>"
    u"</Object></Objects></Line></Lines></MixGroup>"
    u"<Markers data='mk'><Marker time='500' caption='b'/><Marker time='100' caption='a'/>"
    u"<Marker time='500' caption='c'/></Markers>"
    u"<SubpictureSettings subpicturefontname='Sans' subpicturefontsize='0.08' subpicturefontcolor='255' "
    u"subpicturefontbold='1' subpicturefonttop='1' subpicturefontalpha='128' subpicturecontourenabled='0'/>"
    u"</TimeLine>";

// A failed creation is noted as a test failure and an empty pointer is returned. ASSERT cannot be
// used, because it needs a function that returns void.
inline Com::ComPtr<IQivMediaFormat> NewFormat(const CLSID& clsid)
{
    Com::ComPtr<IQivMediaFormat> format;
    EXPECT_TRUE(
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IQivMediaFormat), format.PutVoid())));
    return format;
}

// Sets only the type tag. The caller must then fill the union member that belongs to it, except
// for VT_EMPTY and VT_NULL, which have no value.
inline VARIANT Typed(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}

// Values the XML form changes or loses: every property type, reals without a plain decimal
// text, texts that are not kept as they are, names that cannot be written.
inline void AddAwkwardValues(TimeLine& project)
{
    // In kProject this is the clip captioned v1, and its VideoEffects list holds the effect with
    // id 7.
    auto* clip = static_cast<BaseSourceLineObject*>(project.GetSourceLine()->GetFirst());
    Effect* effect = clip->GetVideoEffects().GetAt(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Names point to string literals and none of the values owns memory, so the records can be
    // copied freely and need no VariantClear.
    struct Property
    {
        const char16_t* name;
        VARIANT value;
    };
    std::vector<Property> properties;
    // Takes the variant by value, so v can be reused for the next property. Where only the value
    // changes, the type set before still holds.
    auto add = [&](const char16_t* name, VARIANT value) { properties.push_back({name, value}); };
    VARIANT v = Typed(VT_I2);
    v.iVal = -7;
    add(u"i2", v);
    v = Typed(VT_BOOL);
    v.boolVal = VARIANT_TRUE;
    add(u"flag", v);
    v = Typed(VT_I4);
    v.lVal = -123456;
    add(u"i4", v);
    v = Typed(VT_INT);
    v.intVal = 42;
    add(u"int", v);
    v = Typed(VT_R4);
    // 1.1 has no exact float. Widened to double it reads 1.10000002384..., so the text depends on
    // which type it is written from.
    v.fltVal = 1.1f;
    add(u"r4", v);
    v = Typed(VT_R8);
    v.dblVal = 0.1;
    add(u"r8", v);
    // The type stays VT_R8 for these three: a zero whose sign plain "0" loses, then two values
    // that have no decimal text at all.
    v.dblVal = -0.0;
    add(u"negzero", v);
    v.dblVal = nan;
    add(u"nan", v);
    v.dblVal = -inf;
    add(u"inf", v);
    v = Typed(VT_UI2);
    // The largest 16-bit value, which would come out as -1 if it were treated as signed.
    v.uiVal = 65535;
    add(u"ui2", v);
    v = Typed(VT_UI4);
    // Above 2147483647, so a signed 32-bit path would turn it into -294967296.
    v.ulVal = 4000000000u;
    add(u"ui4", v);
    v = Typed(VT_UINT);
    v.uintVal = 7;
    add(u"uint", v);
    v = Typed(VT_I8);
    v.llVal = -9000000000000LL;
    add(u"i8", v);
    v = Typed(VT_UI8);
    // Beyond the signed 64-bit range, where it would read as -446744073709551616.
    v.ullVal = 18000000000000000000ULL;
    add(u"ui8", v);
    v = Typed(VT_UI1);
    // As a signed byte this would be -56.
    v.bVal = 200;
    add(u"ui1", v);
    v = Typed(VT_DATE);
    // A date counts days, with the time of day as the fraction, so .5 is noon.
    v.date = 45000.5;
    add(u"date", v);
    add(u"empty", Typed(VT_EMPTY));
    add(u"null", Typed(VT_NULL));
    // The same integer 1 goes under five difficult names. A property's name becomes an attribute
    // name in the XML, and varianttype is the attribute that already carries the type.
    v = Typed(VT_I4);
    v.lVal = 1;
    add(u"varianttype", v);
    // An XML name cannot start with a digit, nor contain a space as the next one does.
    add(u"1bad", v);
    add(u"with space", v);
    // The colon makes this a prefixed name, and no namespace is declared for the prefix.
    add(u"ns:prefixed", v);
    // Letters outside ASCII are allowed in XML names, so this one is unusual but legal.
    add(u"\u00fcml\u00e4ut", v);
    for (Property& property : properties) {
        ASSERT_TRUE(effect->SetProperty(property.name, property.value)) << Utf8(property.name);
    }
    // The second text has half of a surrogate pair, which is not valid UTF-16. The third gives its
    // length, 8, because construction from the bare literal would stop at the embedded null after
    // "cut".
    const std::u16string texts[] = {std::u16string(u"h\u00e9llo"), std::u16string(u"lone \xD800 surrogate"),
                                    std::u16string(u"cut\0here", 8)};
    int index = 0;
    for (const std::u16string& text : texts) {
        const Com::Variant s = Com::Variant::FromText(text);
        // Gives text0, text1 and text2. A single digit is appended, so this works for at most ten
        // texts.
        std::u16string name = u"text" + std::u16string(1, static_cast<char16_t>(u'0' + index++));
        ASSERT_TRUE(effect->SetProperty(name.c_str(), s));
    }
    effect->SetFadeIn(-0.0);
    effect->SetFadeOut(nan);

    Envelope& envelope = clip->GetAudioEnvelope();
    // The envelope read from kProject has points at 0 and 500. This time compares equal to the
    // first of them, and 700 lies after the last.
    envelope.AddPoint(-0.0, nan);
    envelope.AddPoint(700, inf);
    // The pip.mp4 object, whose trajectory has points at 0 and 400, so the new point at 200 falls
    // between them.
    auto* pip = static_cast<PipLineObject*>(project.GetPipGroup()->GetLine(0)->GetFirst());
    // Fields not set here keep the defaults of TrajectoryPoint.
    TrajectoryPoint point;
    point.x = 0.125;
    point.x1 = -0.0;
    point.y2 = 0.875;
    point.angle = inf;
    pip->GetTrajectory().AddPoint(200, point);
    Marker* marker = project.GetMarkers()->GetAt(0);
    // The six units are m, an unpaired low surrogate, a null, and r, e, s.
    marker->SetCaption(UnicodeString(std::u16string(u"m\xDC00\0rest", 6)));
    // kProject has no format elements, so both formats are put on the project directly.
    project.SetVideoFormat(NewFormat(CLSID_CQivVideoFormat).Get());
    project.SetAudioFormat(NewFormat(CLSID_CQivAudioFormat).Get());
}

} // namespace ModelTest
