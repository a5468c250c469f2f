// The published properties of the Graphics unit: fonts and their enumerations.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

// Registers the value names of the three font enumerations and then builds TFont's property table,
// in which each published name is bound to a getter and setter pair. The enumerations come first,
// so they are registered by the time Style, Pitch and Quality are added.
void Platform::PublishGraphicsProperties()
{
    RegisterEnumType<TFontStyle>(u"TFontStyle", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
    RegisterEnumType<TFontPitch>(u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"});
    RegisterEnumType<TFontQuality>(u"TFontQuality",
                                   {u"fqDefault", u"fqDraft", u"fqProof", u"fqNonAntialiased",
                                    u"fqAntialiased", u"fqClearType", u"fqClearTypeNatural"});

    // Color and Charset hand in their own type information, while the other entries give Add just
    // the accessors and a name.
    TPropertyTable<TFont, void>()
        .Add<&TFont::Name, &TFont::SetName>(u"Name")
        .Add<&TFont::Size, &TFont::SetSize>(u"Size")
        .Add<&TFont::Height, &TFont::SetHeight>(u"Height")
        .Add<&TFont::Color, &TFont::SetColor>(u"Color", TypeInfoColor())
        .Add<&TFont::Style, &TFont::SetStyle>(u"Style")
        .Add<&TFont::Charset, &TFont::SetCharset>(u"Charset", TypeInfoFontCharset())
        .Add<&TFont::Pitch, &TFont::SetPitch>(u"Pitch")
        .Add<&TFont::Quality, &TFont::SetQuality>(u"Quality")
        .Add<&TFont::Orientation, &TFont::SetOrientation>(u"Orientation");
}
