#pragma once

// Moving pictures between the suite's media components and the programs: video and audio data
// objects of the media-data component, scaling and colour conversion, class-library bitmaps and
// raw BGRA bytes, a frame filled with one colour, and DVD and Blu-ray size and bit-rate
// estimates.
//
// Frames are counted COM references typed IUnknown*. Every object handed out through an
// out-parameter carries one reference for the caller; a bitmap handed out is the caller's. The
// functions report failure only through their result, release what they made on every failure,
// and set their outputs only on success (VideoDataToBGRAVideoData clears its output first). The
// calling thread has initialised COM.

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureWarp3/QivPictureWarp3.h"

#include "platform/com/ComInterfaces.h"

#include <string>

class TBitmap;

namespace PX3 {

// A picture of that size and aspect, colour space 0x80000040 (BGRA, bottom row first), with a
// buffer of the size the component chooses.
bool CreateVideoData(long width, long height, long aspectX, long aspectY, IUnknown** frame);
// Silence of durationMs milliseconds as PCM of the given format: an 18-byte wave
// header followed by the zeroed samples.
bool CreateAudioData(long sampleRate, long bitsPerSample, long channels, double durationMs, IUnknown** audio);
// Sets the time stamp, and the duration when it is 0 or more.
bool SetTimeData(IUnknown* media, double timeStamp, double duration);
// The input converted by the frame transform to a picture of that size, aspect and colour space.
bool TransformVideoData(long width, long height, long aspectX, long aspectY, long colorSpace,
                        IQivVideoFrameTransform* transform, IUnknown* input, IUnknown** output);
// The input scaled by the image-transform component to width x height.
bool TransformVideoData(long width, long height, IImageTransform3* transform, IUnknown* input,
                        IUnknown** output);
// The input as a BGRA picture (colour space 0x80000040) of the same size and aspect.
bool VideoDataToBGRAVideoData(IUnknown* input, IUnknown** output);
// The input's pixels as BGRA bytes, width x 4 bytes a row without gaps, in the row order of the
// converted frame (bottom row first). bytes points into the frame handed out in holder: they stay
// valid while the caller holds that frame, who releases it when done.
bool VideoDataToByteArray(IUnknown* input, IUnknown** holder, unsigned char** bytes, long& width,
                          long& height);
// A picture of width x height BGRA pixels (bottom row first when bottomUp); bytes, when not null,
// holds width x 4 x height bytes that are copied into it.
bool ByteArrayToVideoData(unsigned char* bytes, long width, long height, IUnknown** frame, bool bottomUp);
// The input's pixels as BGRA bytes, width x 4 bytes a row without gaps: the frame's own bytes
// when it already holds them so (top row first when it is a top-down frame; bottomUp tells),
// else VideoDataToByteArray's. bytes stay valid while the caller holds holder.
bool VideoDataPixels(IUnknown* input, IUnknown** holder, unsigned char** bytes, long& width, long& height,
                     bool& bottomUp);
// The class object that makes frames (CLSID_CQivUncompressedVideoFrame), for making many frames
// with one look-up of the class.
bool GetVideoDataClass(IClassFactory** factory);
// ByteArrayToVideoData with a frame made by that class object.
bool ByteArrayToVideoData(IClassFactory* factory, unsigned char* bytes, long width, long height,
                          IUnknown** frame, bool bottomUp);
// A new 32-bit bitmap with the frame's picture.
bool VideoDataToBitmap(IUnknown* frame, TBitmap** bitmap);
// A picture of the bitmap; unless keepAlpha, every pixel is opaque.
bool BitmapToVideoData(TBitmap* bitmap, IUnknown** frame, bool bottomUp, bool keepAlpha);
// The frame's picture as PNG bytes at that zlib level: the bytes REZOVUZI::BitmapToPNG writes
// for VideoDataToBitmap's bitmap of it, coded straight from the frame's pixels.
bool VideoDataToPng(IUnknown* frame, int compressionLevel, std::string& png, long& width, long& height);
// A picture of PNG bytes: the frame BitmapToVideoData(bitmap, frame, false, false) makes of
// REZOVUZI::PNGToBitmap's bitmap of them (the bitmap's rows bottom row first, as the bitmap
// hands them out); opaque 8-bit RGB pictures are read straight into the frame's pixels. False
// for bytes that are no PNG picture.
bool PngToVideoData(const unsigned char* png, size_t size, IUnknown** frame);
// A BGRA picture of the model's size and aspect filled with color (a class-library colour value
// with alpha in the top byte).
bool FillMediaDataByColor(long color, IUnknown* model, IUnknown** frame);

// Output sizes in bytes and video bit rates in bits per second. A duration or frame rate of 0 or
// less that the formula divides by gives 0.
double EstimateDVDSize(long videoBitrate, long audioBitrate, double frameRate, double durationMs);
long EstimateDVDVideoBitrate(double sizeBytes, double frameRate, double durationMs, long audioBitrate);
double EstimateBluRaySize(long videoBitrate, double frameRate, long audioBits, long audioChannels,
                          long audioRate, double durationMs);
long EstimateBluRayVideoBitrate(double sizeBytes, double durationMs, double frameRate, long audioBits,
                                long audioChannels, long audioRate);

} // namespace PX3
