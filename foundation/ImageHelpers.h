#pragma once

// Colour shifts and mixes, and moving the pixels of class-library bitmaps to and from raw
// buffers, image byte arrays and JPEG and PNG files.
//
// A raw pixel buffer holds width x height pixels of 4 bytes (blue, green, red, fourth byte), rows
// of width x 4 bytes without gaps, bottom row first. An image byte array is a SAFEARRAY of
// unsigned bytes with the three dimensions 4 x width x height, all with lower bound 0, whose data
// is such a buffer. Buffers, arrays and bitmaps returned here are the caller's: buffers are freed
// with delete[], arrays with SafeArrayDestroy.

#include "platform/com/OleAuto.h"
#include "platform/vcl/Graphics.h"

namespace REZOVUZI {

// Each of red, green and blue plus delta, clamped to 0..255; system colours count as their RGB.
TColor ColorChannelsChange(TColor color, long delta);
TColor ColorChannelsChange(TColor color, long deltaRed, long deltaGreen, long deltaBlue);
// The mean of the two colours, channel by channel, truncated.
TColor ColorChannelsCombine(TColor a, TColor b);

// Width and height of an image byte array (dimensions 2 and 3); false for a null array or one
// whose bounds cannot be read.
bool GetImageSize(SAFEARRAY* image, long& width, long& height);
// A new image byte array of 4 x width x height bytes; null when the size is not positive.
SAFEARRAY* CreateImageSafeArray(long width, long height);

// The bitmap's pixels as a new raw buffer (width x 4 x height bytes); null for a null or empty
// bitmap.
unsigned char* BitmapToByteArray(TBitmap* bitmap);
// The same pixels in a new image byte array.
SAFEARRAY* BitmapToSafeArray(TBitmap* bitmap);
// A new bitmap holding the array's pixels; null when the array's size cannot be read.
TBitmap* SafeArrayToBitmap(SAFEARRAY* image);

// The bitmap as the bytes of a JPEG file of quality 85; size receives their count.
unsigned char* BitmapToJpeg(TBitmap* bitmap, long& size);
// A new bitmap from the bytes of a JPEG file; null for null or unreadable data.
TBitmap* JpegToBitmap(unsigned char* data, long size);
// The bitmap as the bytes of a PNG file; size receives their count. compressionLevel is zlib's,
// 0 (none) to 9 (smallest).
unsigned char* BitmapToPNG(TBitmap* bitmap, long& size, int compressionLevel = 7);
// A new bitmap from the bytes of a PNG file; null for null or unreadable data.
TBitmap* PNGToBitmap(unsigned char* data, long size);

} // namespace REZOVUZI
