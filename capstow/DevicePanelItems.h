#pragma once

// The designed items of the device panel (QivGraphicPanelDivecesList) and the six device-type
// pictures of PILDevices, in plain and lit pairs: a DV/HDV camcorder, a web camera and an analog
// input. Both are the main window's form data; the pictures are drawn here, as the program ships
// no picture files for them.

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/ImgList.h"

// Adds TITLE, DEVICE_0 to DEVICE_2, NOTDEVICES and BOTTOMBUTTON_0 to BOTTOMBUTTON_3 in the design
// space of 1280 x 960, the tiles' icons from Devices.
void AddDevicePanelItems(TQivGraphicPanel* Panel, TCustomImageList* Devices);
// Makes the list 150 x 150 and appends DV-HDV-Cam-1, DV-HDV-Cam-2, WebCam-1, WebCam-2,
// AVInput-1 and AVInput-2.
void AddDevicePictures(TCustomImageList* Devices);
