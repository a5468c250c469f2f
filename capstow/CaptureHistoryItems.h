#pragma once

// The designed items of the capture history's panel (QivGraphicPanelCaptureHistory) and the
// twelve pictures of its top buttons (PILTopButtons), in plain and lit pairs: Edit, Convert,
// Trim, Upload, Burn and Play. Both are the main window's form data; the pictures are drawn here,
// as the program ships no picture files for them.

#include "capstow/TQivGraphicPanel.h"

#include "platform/skin/TspPngImageList.h"
#include "platform/vcl/ImgList.h"

// Adds TOPBUTTON_0 to TOPBUTTON_5 (their icons from TopButtons), FILM_0, FILM_1, FILMINFO_0,
// FILMINFO_1, NOTFILES and BOTTOMBUTTON_0 to BOTTOMBUTTON_3 in the design space of 1280 x 960.
void AddCaptureHistoryItems(TQivGraphicPanel* Panel, TCustomImageList* TopButtons);
// Makes the list 150 x 200 and appends the six pictures, each plain and then lit, transparent
// around their round tiles.
void AddTopButtonPictures(TspPngImageList* TopButtons);
