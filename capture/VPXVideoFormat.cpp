/*
 * Writes a full set of starting values for the VPX encoder into the codec interface in holder_,
 * one property at a time. Numbers and text go through separate helpers.
 */
#include "capture/VPXVideoFormat.h"

#include "capture/CodecDefaultWrites.h"

namespace PX3 {

// Overwrites each of the settings below, so a caller's own values have to be set after this call,
// not before it.
void VPXVideoFormat::SetDefaults()
{
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_EncodingTime, 1000000);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_ThreadCount, 1);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_Profile, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_ErrorResilient, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_MultiPassMode, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_LagInFrames, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCDropFrameThresh, 70);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCResizeAllowed, 0);
    // The two resize thresholds form a band, with the lower one at 30 and the upper one at 60;
    // keep them in that order when changing either.
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCResizeUpThresh, 60);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCResizeDownThresh, 30);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCEndUsage, 0);
    // A fixed path, so formats left at this default all name the same statistics file.
    Detail::WriteDefaultText(holder_, &IQivVPXVideoFormat::put_RCStatFileName, u"c:/qivvpxpass.log");
    // The minimum must not exceed the maximum; 4 to 63 leaves the encoder nearly the full VPX
    // quantizer range of 0 to 63.
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCMinQuantizer, 4);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCMaxQuantizer, 63);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCUndershootPct, 95);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCOvershootPct, 200);
    // The three buffer values belong together: the initial level of 4000 and the optimal level of
    // 5000 both lie within the size of 6000. Shrinking the size means lowering the other two as
    // well.
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCBufferSize, 6000);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCBufferInitSize, 4000);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RCBufferOptSize, 5000);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RC2PassVBRBiasPct, 50);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RC2PassVBRMinsectionPct, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_RC2PassVBRMaxsectionPct, 400);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_KeyFrameMode, 1);
    // The minimum distance of 0 and the maximum of 9999 bound the spacing of key frames, so the
    // minimum has to stay the smaller one.
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_KeyFrameMinDist, 0);
    Detail::WriteDefault(holder_, &IQivVPXVideoFormat::put_KeyFrameMaxDist, 9999);
}

} // namespace PX3
