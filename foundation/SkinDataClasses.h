#pragma once

// Binds the programs' own skin-data classes to their type words, so that the skin container's
// reader creates them and its writer names them. Called once before the skin module reads its
// first skin; calling it again changes nothing.

void BindSkinDataClasses();
