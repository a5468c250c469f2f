#pragma once

// The drive-region dialog: offered when a video file on a DVD drive cannot be opened, since a
// drive that keeps a region refuses discs of other regions. It shows the drive's region and the
// changes left, and lets the user pick another region; OK sends it to the drive, which keeps
// the last change for good.

#include "platform/vcl/Forms.h"
#include "platform/win/WinDvdRegion.h"

#include <string>

class TButton;
class TComboBox;
class TLabel;

class TDriveRegionForm : public TForm
{
public:
    TDriveRegionForm(TComponent* AOwner, const Platform::DriveRegion& region);

    // The region picked (1 to 8), 0 while none is.
    int ChosenRegion() const;

    TLabel* lblState = nullptr;
    TComboBox* cbRegion = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
};

// Offers the dialog for the drive that holds the file, when it is a DVD drive that keeps a
// region and may still change it. True when the user changed the drive's region there; a drive
// that refuses the change shows why in an error box.
bool OfferDriveRegionChange(const UnicodeString& fileName);
