/*
 * Keeps the MP3 coding settings as plain LONG values behind COM property getters and setters. A
 * single list of names and defaults is expanded twice, once into the accessors and once into the
 * fields behind them, so the two cannot drift apart. Values are stored unchecked; CAudioCompress4
 * tests the ones it uses when SetFormatAudio reads them.
 */
#pragma once

// The MP3 format object: a holder of the coding settings, 128000 bit/s, 44100 Hz stereo by
// default.

#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

class CQivMPEG3AudioFormat : public Com::ComObject<Com::DispatchImpl<IQivMPEG3AudioFormat>>
{
public:
// Makes the getter and setter of one property. Default is not used here; it is a parameter because
// the list passes two arguments to whichever macro it is given.
#define QIV_MP3_PROPERTY(Name, Default)                                                                      \
    HRESULT STDMETHODCALLTYPE get_##Name(LONG* pVal) override                                                \
    {                                                                                                        \
        if (!pVal) {                                                                                         \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        *pVal = Name##_;                                                                                     \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_##Name(LONG newVal) override                                               \
    {                                                                                                        \
        Name##_ = newVal;                                                                                    \
        return S_OK;                                                                                         \
    }
// The one place to add a property or change a default. A new name also needs its get_ and put_
// methods in IQivMPEG3AudioFormat, or the `override` in the accessors will not compile.
#define QIV_MP3_PROPERTIES(X)                                                                                \
    X(FormatTag, 85)                                                                                         \
    X(Bitrate, 128000)                                                                                       \
    X(SampleRate, 44100)                                                                                     \
    X(Channels, 2)                                                                                           \
    X(VBRCodingMethod, -1)                                                                                   \
    X(BitReservoir, -1)                                                                                      \
    X(BlockTypeControl, -1)                                                                                  \
    X(ShortBlocks, 0)                                                                                        \
    X(StrictISOCompliance, 0)                                                                                \
    X(WritingVBRHeader, 0)
    QIV_MP3_PROPERTIES(QIV_MP3_PROPERTY)
#undef QIV_MP3_PROPERTY

protected:
    // Refuses each dispatch ID that reaches it; the properties are reached through the interface's
    // own methods.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
// The second use of the list: X(Bitrate, 128000) becomes LONG Bitrate_ = 128000, the name the
// accessors above use.
#define QIV_MP3_FIELD(Name, Default) LONG Name##_ = Default;
    QIV_MP3_PROPERTIES(QIV_MP3_FIELD)
#undef QIV_MP3_FIELD
};
