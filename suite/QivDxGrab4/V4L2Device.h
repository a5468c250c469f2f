#pragma once

// The V4L2 side of device detection: the video nodes of the machine and, for one node, what its
// driver reports through VIDIOC_QUERYCAP, VIDIOC_ENUMINPUT, VIDIOC_ENUMSTD, VIDIOC_ENUM_FMT,
// VIDIOC_ENUM_FRAMESIZES and VIDIOC_ENUM_FRAMEINTERVALS.

#include "suite/QivDxGrab4/CaptureDeviceTable.h"

#include <string>
#include <vector>

namespace DxCapture {

// The /dev/video<N> nodes, in number order; ORBELLE_V4L2_DEV_DIR names another folder to look in.
std::vector<std::string> V4L2Nodes();

// Fills `info` (key, name, type, outputs, inputs, standards) from the node. False with a reason
// when the node cannot be opened, is no V4L2 device, or does not capture video (a metadata or
// output node).
bool QueryV4L2Device(const std::string& path, CaptureDeviceInfo& info, std::string& error);

} // namespace DxCapture
