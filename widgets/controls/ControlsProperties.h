#pragma once

// Publishes the properties of this folder's controls (what forms and the translation pack set by
// name), once, when the first of the controls is constructed.
void RegisterControlsProperties();
