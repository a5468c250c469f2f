#pragma once

// Skin images: a skin picture area cut into nine parts by four corner points and a client
// rectangle, rebuilt at another size with each edge and the client stretched or repeated; the
// three-part images of bars; the track-bar background.
//
// The parts of an area R (all coordinates relative to R's top-left corner, W x H its size):
//   top-left corner     (0, 0) .. LTPoint              top edge     (LT.x, 0) .. (RT.x, Cl.top)
//   top-right corner    (RT.x, 0) .. (W, RT.y)         left edge    (0, LT.y) .. (Cl.left, LB.y)
//   bottom-left corner  (0, LB.y) .. (LB.x, H)         right edge   (Cl.right, RT.y) .. (W, RB.y)
//   bottom-right corner RBPoint .. (W, H)              bottom edge  (LB.x, Cl.bottom) .. (RB.x, H)
//   client              ClRect
// The same cut with the new points and client rectangle places the parts in the target.

#include "platform/skin/SkinCtrlData.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win/Export.h"

#include <QImage>

#include <vector>

// How a client that is not stretched whole is filled: spstFull stretches the source client onto
// the target client; spstHorz repeats it rightwards, each copy stretched to the target height;
// spstVert repeats it downwards, each copy stretched to the target width.
enum TspStretchType
{
    spstFull = 0,
    spstHorz = 1,
    spstVert = 2
};

enum class TspPieceFill
{
    Stretch, // the source onto the whole target piece
    TileX,   // copies side by side, each stretched to the piece's height, the last one cut
    TileY,   // copies one below the other, each stretched to the piece's width, the last one cut
    Tile     // copies in rows and columns at the source's size, the last row and column cut
};

// The cut of one area: corner points and client rectangle, relative to the area.
struct TspSkinParts
{
    TPoint LTPoint, RTPoint, LBPoint, RBPoint;
    TRect ClRect;
};

// Stretch (true) or repeat (false) for each edge and for the client.
struct TspSkinStretch
{
    bool Left = true, Top = true, Right = true, Bottom = true, Client = true;
    TspStretchType StretchType = spstFull;
};

// One of the nine pieces: from the skin picture (absolute) into the target (absolute).
struct TspSkinImagePiece
{
    TRect Source;
    TRect Dest;
    TspPieceFill Fill;
};

// Whether the cut fits an area of Width x Height: every point and the client inside it, the
// client not inverted, the corners not overlapping.
PLATFORM_API bool spSkinPartsFit(const TspSkinParts& Parts, int Width, int Height);

// The cut of an area of the given size moved to a target of Width x Height: the left and top
// parts stay, the right and bottom ones move by the growth. A target smaller than the fixed
// parts shrinks them evenly, so the cut always fits the target.
PLATFORM_API TspSkinParts spGrowSkinParts(const TspSkinParts& Parts, int AreaWidth, int AreaHeight, int Width,
                                          int Height);

// The non-empty pieces (the client only with DrawClient); none when either cut does not fit.
PLATFORM_API std::vector<TspSkinImagePiece> spSkinImagePieces(const TspSkinParts& Old,
                                                              const TspSkinParts& New, const TRect& R, int AW,
                                                              int AH, bool DrawClient,
                                                              const TspSkinStretch& Stretch);

// Builds the image into B (made AW x AH, transparent, when it has another size; else drawn over).
// False, with B untouched, when the area does not lie in the picture or a cut does not fit.
PLATFORM_API bool spCreateSkinImage(const TspSkinParts& Old, const TspSkinParts& New, QImage& B,
                                    const QImage& SB, const TRect& R, int AW, int AH, bool DrawClient,
                                    const TspSkinStretch& Stretch);

// The class library's form: B becomes AW x AH and receives the image of R of the skin picture SB.
PLATFORM_API bool CreateSkinImage(const TPoint& LtPt, const TPoint& RTPt, const TPoint& LBPt,
                                  const TPoint& RBPt, const TRect& ClRect, const TPoint& NewLTPt,
                                  const TPoint& NewRTPt, const TPoint& NewLBPt, const TPoint& NewRBPt,
                                  const TRect& NewClRect, TBitmap* B, TBitmap* SB, const TRect& R, int AW,
                                  int AH, bool DrawClient, bool LeftStretch, bool TopStretch,
                                  bool RightStretch, bool BottomStretch, bool ClientStretch,
                                  TspStretchType StretchType);

// Three-part images: the first LO (TO) and last RO (BO) pixels of R keep their width (height),
// the middle is stretched (AStretch) or repeated; across, the whole area is stretched.
PLATFORM_API bool CreateHSkinImage(int LO, int RO, TBitmap* B, TBitmap* SB, const TRect& R, int AW, int AH,
                                   bool AStretch);
PLATFORM_API bool CreateVSkinImage(int TO, int BO, TBitmap* B, TBitmap* SB, const TRect& R, int AW, int AH,
                                   bool AStretch);

// The background of a track bar of AW x AH from its entry's "skinrect": along the bar (across it
// for a vertical one) the ends outside the entry's track area keep their size and the groove
// between is stretched or repeated as the entry's "stretcheffect" says; an entry whose track area does not
// lie inside the skin rectangle keeps the corner points' margins instead. False (B untouched) without a
// usable picture area.
PLATFORM_API bool spCreateTrackBarImage(const TspDataSkinTrackBarControl& Entry, const QImage& SB, QImage& B,
                                        int AW, int AH);
PLATFORM_API bool CreateTrackBarSkinImage(const TspDataSkinTrackBarControl* Entry, TBitmap* SB, TBitmap* B,
                                          int AW, int AH);
