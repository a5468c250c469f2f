#pragma once

// The property lists of the codec format classes, one X-macro per interface: each entry is
// X(Name, Kind, Default) with Kind one of Long, Bool, Text or Bytes. The interfaces declare
// their accessors from these lists (QivEncodeProfiles3.h), the format classes implement them
// and CodecFormatProperties.h builds the property tables from the same lists, so a property is
// named once. Numbers are 32-bit, flags OLE booleans, texts BSTRs, bytes VT_UI1 arrays.

// H.264 (the general video Bitrate is that of IQivVideoFormat).
#define QIV_H264_PROPERTIES(X)                                                                               \
    X(DesiredQuant, Long, 26)                                                                                \
    X(NumThreads, Long, 1)                                                                                   \
    X(NoiseReduction, Long, 0)                                                                               \
    X(RefMax, Long, 1)                                                                                       \
    X(MinKeyInterval, Long, 25)                                                                              \
    X(MaxKeyInterval, Long, 250)                                                                             \
    X(SceneCutThreshold, Long, 40)                                                                           \
    X(QPMin, Long, 10)                                                                                       \
    X(QPMax, Long, 51)                                                                                       \
    X(QPStep, Long, 4)                                                                                       \
    X(DeblockingFilter, Bool, true)                                                                          \
    X(Strength, Long, 0)                                                                                     \
    X(Threshold, Long, 0)                                                                                    \
    X(Cabac, Bool, true)                                                                                     \
    X(Trellis, Bool, true)                                                                                   \
    X(ChromaME, Bool, true)                                                                                  \
    X(KeyframeBoost, Long, 40)                                                                               \
    X(BFrameReduction, Long, 30)                                                                             \
    X(CurveComp, Long, 60)                                                                                   \
    X(SARX, Long, 1)                                                                                         \
    X(SARY, Long, 1)                                                                                         \
    X(BVOPMaxFrames, Long, 2)                                                                                \
    X(BVOPWeightedBipredictional, Bool, true)                                                                \
    X(BVOPReference, Bool, false)                                                                            \
    X(BVOPAdaptive, Bool, true)                                                                              \
    X(BVOPBidirectionalME, Bool, false)                                                                      \
    X(BVOPBias, Long, 0)                                                                                     \
    X(PartitionDecision, Long, 4)                                                                            \
    X(MEMethod, Long, 1)                                                                                     \
    X(MERange, Long, 16)                                                                                     \
    X(DirectMode, Long, 1)                                                                                   \
    X(DCT8x8, Bool, true)                                                                                    \
    X(PSub16x16, Bool, true)                                                                                 \
    X(BSub16x16, Bool, true)                                                                                 \
    X(PSub8x8, Bool, false)                                                                                  \
    X(I8x8, Bool, true)                                                                                      \
    X(I4x4, Bool, true)                                                                                      \
    X(MixedRef, Bool, false)                                                                                 \
    X(EncodingType, Long, 0)                                                                                 \
    X(NumPass, Long, 1)                                                                                      \
    X(Fast1Pass, Bool, false)                                                                                \
    X(UpdateStats, Bool, true)                                                                               \
    X(StatFileName, Text, u"c:/h264.pass")                                                                   \
    X(AppleCompatible, Bool, true)                                                                           \
    X(LevelIDC, Long, 40)                                                                                    \
    X(VBVMaxBitrate, Long, 0)                                                                                \
    X(ExtraData, Bytes, 0)

// MPEG-4 part 2 (Bitrate from IQivVideoFormat; ZonesCount and the per-zone settings are
// declared by the interface itself).
#define QIV_MPEG4_PROPERTIES(X)                                                                              \
    X(CPUFlags, Long, 0)                                                                                     \
    X(ProfileLevel, Long, 13)                                                                                \
    X(Plugin, Long, 1)                                                                                       \
    X(BitrateEnabled, Bool, true)                                                                            \
    X(DesiredQuant, Long, 400)                                                                               \
    X(DesiredSize, Long, 570000)                                                                             \
    X(QuantizationType, Long, 0)                                                                             \
    X(LumimaskingEnabled, Bool, false)                                                                       \
    X(InterlacingEnabled, Bool, false)                                                                       \
    X(TffEnabled, Bool, false)                                                                               \
    X(QuarterPixel, Bool, false)                                                                             \
    X(GlobalMotionCompensation, Bool, false)                                                                 \
    X(UseBVOP, Bool, false)                                                                                  \
    X(BVOPMaxFrames, Long, 2)                                                                                \
    X(BVOPQuantRatio, Long, 150)                                                                             \
    X(BVOPQuantOffset, Long, 100)                                                                            \
    X(BVOPGlobalPacket, Bool, true)                                                                          \
    X(PixelAspectRatioEnabled, Bool, false)                                                                  \
    X(DisplayAspectRatio, Long, 0)                                                                           \
    X(PARX, Long, 1)                                                                                         \
    X(PARY, Long, 1)                                                                                         \
    X(ARX, Long, 4)                                                                                          \
    X(ARY, Long, 3)                                                                                          \
    X(SingleRCDelayFactor, Long, 16)                                                                         \
    X(SingleRCAveragingPeriod, Long, 100)                                                                    \
    X(SingleRCBuffer, Long, 100)                                                                             \
    X(Pass1FileName, Text, u"c:/mpeg4.pass")                                                                 \
    X(Full1Pass, Bool, false)                                                                                \
    X(Pass2FileName, Text, u"c:/mpeg4.pass")                                                                 \
    X(Pass2KeyframeBoost, Long, 10)                                                                          \
    X(Pass2KfReduction, Long, 20)                                                                            \
    X(Pass2KfThreshold, Long, 1)                                                                             \
    X(Pass2CurveCompressionHigh, Long, 0)                                                                    \
    X(Pass2CurveCompressionLow, Long, 0)                                                                     \
    X(Pass2OverflowControlStrength, Long, 5)                                                                 \
    X(Pass2MaxOverflowImprovement, Long, 5)                                                                  \
    X(Pass2MaxOverflowDegradation, Long, 5)                                                                  \
    X(Pass2ContainerFrameOverhead, Long, 24)                                                                 \
    X(MotionSearchType, Long, 6)                                                                             \
    X(VHQMode, Long, 1)                                                                                      \
    X(VHQBMode, Bool, false)                                                                                 \
    X(ChromaMotion, Bool, true)                                                                              \
    X(TurboMode, Bool, false)                                                                                \
    X(MaxKeyInterval, Long, 300)                                                                             \
    X(FrameDropRatio, Long, 0)                                                                               \
    X(MinIQuantizer, Long, 1)                                                                                \
    X(MaxIQuantizer, Long, 31)                                                                               \
    X(MinPQuantizer, Long, 1)                                                                                \
    X(MaxPQuantizer, Long, 31)                                                                               \
    X(MinBQuantizer, Long, 1)                                                                                \
    X(MaxBQuantizer, Long, 31)                                                                               \
    X(TrellisQuantization, Bool, true)                                                                       \
    X(DeblockYEnabled, Bool, false)                                                                          \
    X(DeblockUVEnabled, Bool, false)                                                                         \
    X(DeringYEnabled, Bool, false)                                                                           \
    X(DeringUVEnabled, Bool, false)                                                                          \
    X(FilmEffectEnabled, Bool, false)                                                                        \
    X(Brightness, Long, 0)

// The per-zone settings of MPEG-4: X(Name, Kind), each kept for zones 0 to ZonesCount - 1.
#define QIV_MPEG4_ZONE_PROPERTIES(X)                                                                         \
    X(ZoneFrame, Long)                                                                                       \
    X(ZoneMode, Long)                                                                                        \
    X(ZoneWeight, Long)                                                                                      \
    X(ZoneQuant, Long)                                                                                       \
    X(ZoneFrameType, Long)                                                                                   \
    X(ZoneBVOPThreshold, Long)                                                                               \
    X(ZoneGrayscaleEnabled, Bool)                                                                            \
    X(ZoneChromaOptimizerEnabled, Bool)                                                                      \
    X(ZoneCartoonModeEnabled, Bool)

// VP8.
#define QIV_VPX_PROPERTIES(X)                                                                                \
    X(EncodingTime, Long, 1000000)                                                                           \
    X(ThreadCount, Long, 1)                                                                                  \
    X(Profile, Long, 0)                                                                                      \
    X(ErrorResilient, Long, 0)                                                                               \
    X(MultiPassMode, Long, 0)                                                                                \
    X(LagInFrames, Long, 0)                                                                                  \
    X(RCDropFrameThresh, Long, 70)                                                                           \
    X(RCResizeAllowed, Long, 0)                                                                              \
    X(RCResizeUpThresh, Long, 60)                                                                            \
    X(RCResizeDownThresh, Long, 30)                                                                          \
    X(RCEndUsage, Long, 0)                                                                                   \
    X(RCStatFileName, Text, u"c:/qivvpxpass.log")                                                            \
    X(RCMinQuantizer, Long, 4)                                                                               \
    X(RCMaxQuantizer, Long, 63)                                                                              \
    X(RCUndershootPct, Long, 95)                                                                             \
    X(RCOvershootPct, Long, 200)                                                                             \
    X(RCBufferSize, Long, 6000)                                                                              \
    X(RCBufferInitSize, Long, 4000)                                                                          \
    X(RCBufferOptSize, Long, 5000)                                                                           \
    X(RC2PassVBRBiasPct, Long, 50)                                                                           \
    X(RC2PassVBRMinsectionPct, Long, 0)                                                                      \
    X(RC2PassVBRMaxsectionPct, Long, 400)                                                                    \
    X(KeyFrameMode, Long, 1)                                                                                 \
    X(KeyFrameMinDist, Long, 0)                                                                              \
    X(KeyFrameMaxDist, Long, 9999)

// Windows Media video.
#define QIV_WMV_PROPERTIES(X)                                                                                \
    X(HasSMPTE, Bool, false)                                                                                 \
    X(BufferWindow, Long, 3000)                                                                              \
    X(Format, Long, 0)                                                                                       \
    X(Quality, Long, 80)                                                                                     \
    X(VBRQuality, Long, 90)                                                                                  \
    X(IsVBR, Bool, false)                                                                                    \
    X(Mode, Long, 0)                                                                                         \
    X(MaxBitrate, Long, 0)                                                                                   \
    X(MaxBuffer, Long, 0)                                                                                    \
    X(KeyInterval, Long, 10)

// Windows Media audio.
#define QIV_WMA_PROPERTIES(X) X(ProfileNum, Long, 0)

// RealMedia video.
#define QIV_RM_VIDEO_PROPERTIES(X)                                                                           \
    X(Quality, Long, 60)                                                                                     \
    X(VideoMode, Long, 0)                                                                                    \
    X(EncodingType, Long, 0)                                                                                 \
    X(Complexity, Long, 0)

// RealMedia audio.
#define QIV_RM_AUDIO_PROPERTIES(X)                                                                           \
    X(AudioMode, Long, 0)                                                                                    \
    X(Complexity, Long, 0)

// The C++ types of a kind's getter output and putter input.
#define QIV_PROPERTY_TYPE_Long LONG
#define QIV_PROPERTY_TYPE_Bool VARIANT_BOOL
#define QIV_PROPERTY_TYPE_Text BSTR
#define QIV_PROPERTY_TYPE_Bytes SAFEARRAY*
#define QIV_PROPERTY_TYPE(Kind) QIV_PROPERTY_TYPE_##Kind

// The pure accessors an interface declares for one entry.
#define QIV_DECLARE_PROPERTY(Name, Kind, Default)                                                            \
    virtual HRESULT STDMETHODCALLTYPE get_##Name(QIV_PROPERTY_TYPE(Kind) * pVal) = 0;                        \
    virtual HRESULT STDMETHODCALLTYPE put_##Name(QIV_PROPERTY_TYPE(Kind) newVal) = 0;
#define QIV_DECLARE_ZONE_PROPERTY(Name, Kind)                                                                \
    virtual HRESULT STDMETHODCALLTYPE get_##Name(LONG zone, QIV_PROPERTY_TYPE(Kind) * pVal) = 0;             \
    virtual HRESULT STDMETHODCALLTYPE put_##Name(LONG zone, QIV_PROPERTY_TYPE(Kind) newVal) = 0;
