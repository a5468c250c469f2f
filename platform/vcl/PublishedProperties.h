#pragma once

// The published-property tables of the class library's own units, one table unit per unit
// (GraphicsProperties.cpp ...). TypInfo.cpp runs them once, on the first lookup, in this order:
// a table may use the enumerations of the units before it.

namespace Platform {

void PublishGraphicsProperties();
void PublishControlsProperties();
void PublishStdCtrlsProperties();
void PublishExtCtrlsProperties();
void PublishComCtrlsProperties();
void PublishFormsProperties();
// The standard controls of StdCtrls, ExtCtrls and ComCtrls beyond the first ones (after ComCtrls).
void PublishStandardControlsProperties();
void PublishFormFeaturesProperties();
void PublishDialogsProperties();

} // namespace Platform
