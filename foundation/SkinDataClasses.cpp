/*
 * Fills the table of type words by handing one entry per in-house skin-data class to
 * BindInhouseSkinWord. Each entry pairs a word with what spMakeSkinControlWord builds for the
 * class, and each accepted entry makes that function pass the table gathered so far to
 * TspSkinData. The order of the calls has no effect on the final table, since it is always laid
 * out in the order of InhouseSkinWords.
 */
#include "foundation/SkinDataClasses.h"

#include "foundation/MubSkinData.h"
#include "foundation/SkinDataWords.h"
#include "foundation/TJEXAudioTransformDisplaySkinData.h"
#include "foundation/TJEXBoundlessSliderSkinData.h"
#include "foundation/TJEXDiskInfoSkinData.h"
#include "foundation/TJEXDiskInfoViewSkinData.h"
#include "foundation/TJEXEditTrackBarSkinData.h"
#include "foundation/TJEXExtTreeViewSkinData.h"
#include "foundation/TJEXFormShadowSkinData.h"
#include "foundation/TJEXMaskSpinSkinData.h"
#include "foundation/TJEXMultyTrimSkinData.h"
#include "foundation/TJEXPanelListViewSkinData.h"
#include "foundation/TJEXSimpleDiagramSkinData.h"
#include "foundation/TJEXStoryBoardSkinData.h"
#include "foundation/TJEXTabControlSkinData.h"
#include "foundation/TJEXThumbnailBrowserData.h"
#include "foundation/TJEXTraffGraphicSkinData.h"
#include "foundation/TJEXTreeComboBoxSkinData.h"
#include "foundation/TJEXTreeViewSkinData.h"
#include "foundation/TQivEnvelopeSkinData.h"
#include "foundation/TQivGroupLineSkinData.h"
#include "foundation/TQivLineSkinData.h"
#include "foundation/TQivScaleSliderSkinData3.h"
#include "foundation/TQivSelectionSkinData.h"
#include "foundation/TQivSliderSkinData.h"
#include "foundation/TQivTimelineSkinData.h"

// A new class needs its line here and its word in InhouseSkinWords as well: a word not listed
// there is turned down, and the result of the binding is not looked at here. A second run replaces
// each entry under the same word, so the table keeps its 25 entries.
void BindSkinDataClasses()
{
    BindInhouseSkinWord(spMakeSkinControlWord<TQivTimelineSkinData>(u"timeline"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivEnvelopeSkinData>(u"envelope"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivScaleSliderSkinData3>(u"scaleslider3"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivSelectionSkinData>(u"selection"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivLineSkinData>(u"line"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivGroupLineSkinData>(u"groupline"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXMultyTrimSkinData>(u"multytrim"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXStoryBoardSkinData>(u"storyboard"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXThumbnailBrowserData>(u"thumbnailbrowser"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXEditTrackBarSkinData>(u"edittrackbar"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXAudioTransformDisplaySkinData>(u"audiotransformdisplay"));
    // The word decides which class is bound, and it need not resemble the class name: exttreeview
    // stands for TJEXTreeViewSkinData, while jextreeview on the next line stands for
    // TJEXExtTreeViewSkinData.
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXTreeViewSkinData>(u"exttreeview"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXExtTreeViewSkinData>(u"jextreeview"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXTreeComboBoxSkinData>(u"treecombobox"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXPanelListViewSkinData>(u"panellistview"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXTabControlSkinData>(u"jextabcontrol"));
    BindInhouseSkinWord(spMakeSkinControlWord<TQivSliderSkinData>(u"qivslider"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXBoundlessSliderSkinData>(u"boundlessslider"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXMaskSpinSkinData>(u"maskspin"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXSimpleDiagramSkinData>(u"simplediagram"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXTraffGraphicSkinData>(u"traffgraphic"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXDiskInfoSkinData>(u"diskinfo"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXDiskInfoViewSkinData>(u"diskinfoview"));
    BindInhouseSkinWord(spMakeSkinControlWord<TJEXFormShadowSkinData>(u"formshadow"));
    BindInhouseSkinWord(spMakeSkinControlWord<MubSkinData>(u"mubskindata"));
}
