#pragma once

// Plugs the device panel, the list of captured files the hand-back reads and the camcorder's
// transport bar into Capstow's main window. The program calls it before the window is made.

#include "capstow/CapstowMainFormHooks.h"

void InstallCapstowPanelHooks(CapstowMainFormHooks& Hooks);
