/*
 * Writes a fixed set of MPEG-4 encoder settings to whatever interface the profile holds at the
 * moment of the call. The extension keeps no copy of the values, so a setting changed earlier by
 * the user or by a profile file is overwritten. Each write stands alone: a refused one does not
 * stop those after it, and there is no result to tell the caller. Running it again writes the same
 * values.
 */
#include "capture/MPEG4VideoFormat.h"

#include "capture/CodecDefaultWrites.h"

namespace PX3 {

void MPEG4VideoFormat::SetDefaults()
{
    // The helper receives the holder and a pointer to the setter, so one line is enough for each
    // property. With an empty holder the whole method passes through without touching anything.
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_CPUFlags, 0);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Bitrate, 700000);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_ProfileLevel, 13);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Plugin, 1);
    // Flags go through a helper of their own, since a COM boolean is not a C++ bool: VARIANT_TRUE
    // is -1, not 1.
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_BitrateEnabled, true);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_DesiredQuant, 400);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_DesiredSize, 570000);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_QuantizationType, 0);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_LumimaskingEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_InterlacingEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_TffEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_QuarterPixel, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_GlobalMotionCompensation, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_UseBVOP, false);
    // The BVOP numbers are written although UseBVOP was just turned off, so turning it on later
    // starts from these values and not from leftovers.
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_BVOPMaxFrames, 2);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_BVOPQuantRatio, 150);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_BVOPQuantOffset, 100);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_BVOPGlobalPacket, true);
    // The same holds for the aspect ratio: the flag is off, yet PARX and PARY are set to 1:1 and
    // ARX and ARY to 4:3.
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_PixelAspectRatioEnabled, false);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_DisplayAspectRatio, 0);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_PARX, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_PARY, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_ARX, 4);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_ARY, 3);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_SingleRCDelayFactor, 16);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_SingleRCAveragingPeriod, 100);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_SingleRCBuffer, 100);
    // Both passes get the same file name, so that the second pass finds the statistics which the
    // first one wrote. Change the two together.
    Detail::WriteDefaultText(holder_, &IQivMPEG4VideoFormat::put_Pass1FileName, u"c:/mpeg4.pass");
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_Full1Pass, false);
    Detail::WriteDefaultText(holder_, &IQivMPEG4VideoFormat::put_Pass2FileName, u"c:/mpeg4.pass");
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2KeyframeBoost, 10);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2KfReduction, 20);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2KfThreshold, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2CurveCompressionHigh, 0);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2CurveCompressionLow, 0);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2OverflowControlStrength, 5);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2MaxOverflowImprovement, 5);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2MaxOverflowDegradation, 5);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Pass2ContainerFrameOverhead, 24);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MotionSearchType, 6);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_VHQMode, 1);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_VHQBMode, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_ChromaMotion, true);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_TurboMode, false);
    // The zone setters take an index before the value and so do not fit the helper, which passes a
    // value only. Hence the holder is tested by hand, and the COM constants are passed directly.
    // Only zone 0 is written.
    if (holder_) {
        holder_->put_ZoneGrayscaleEnabled(0, VARIANT_FALSE);
    }
    if (holder_) {
        holder_->put_ZoneChromaOptimizerEnabled(0, VARIANT_TRUE);
    }
    if (holder_) {
        holder_->put_ZoneCartoonModeEnabled(0, VARIANT_FALSE);
    }
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MaxKeyInterval, 300);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_FrameDropRatio, 0);
    // Each of the I, P and B frame kinds gets the same quantizer range, 1 to 31, with the lower
    // bound written before the upper.
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MinIQuantizer, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MaxIQuantizer, 31);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MinPQuantizer, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MaxPQuantizer, 31);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MinBQuantizer, 1);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_MaxBQuantizer, 31);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_TrellisQuantization, true);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_DeblockYEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_DeblockUVEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_DeringYEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_DeringUVEnabled, false);
    Detail::WriteDefaultFlag(holder_, &IQivMPEG4VideoFormat::put_FilmEffectEnabled, false);
    Detail::WriteDefault(holder_, &IQivMPEG4VideoFormat::put_Brightness, 0);
}

} // namespace PX3
