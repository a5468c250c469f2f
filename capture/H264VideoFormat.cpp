#include "capture/H264VideoFormat.h"

#include "capture/CodecDefaultWrites.h"

namespace PX3 {

void H264VideoFormat::SetDefaults()
{
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_DesiredQuant, 26);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_Bitrate, 800000);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_NumThreads, 1);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_NoiseReduction, 0);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_RefMax, 1);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_MinKeyInterval, 25);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_MaxKeyInterval, 250);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_SceneCutThreshold, 40);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_QPMin, 10);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_QPMax, 51);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_QPStep, 4);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_DeblockingFilter, true);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_Strength, 0);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_Threshold, 0);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_Cabac, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_Trellis, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_ChromaME, true);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_KeyframeBoost, 40);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_BFrameReduction, 30);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_CurveComp, 60);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_SARX, 1);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_SARY, 1);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_BVOPMaxFrames, 2);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_BVOPWeightedBipredictional, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_BVOPReference, false);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_BVOPAdaptive, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_BVOPBidirectionalME, false);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_BVOPBias, 0);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_PartitionDecision, 4);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_MEMethod, 1);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_MERange, 16);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_DirectMode, 1);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_DCT8x8, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_PSub16x16, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_BSub16x16, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_PSub8x8, false);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_I8x8, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_I4x4, true);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_MixedRef, false);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_EncodingType, 0);
    Detail::WriteDefault(holder_, &IQivH264VideoFormat::put_NumPass, 1);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_Fast1Pass, false);
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_UpdateStats, true);
    Detail::WriteDefaultText(holder_, &IQivH264VideoFormat::put_StatFileName, u"c:/h264.pass");
    Detail::WriteDefaultFlag(holder_, &IQivH264VideoFormat::put_AppleCompatible, true);
}

} // namespace PX3
