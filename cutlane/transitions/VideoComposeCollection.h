#pragma once

// The transition collection: the catalogue of transitions in its 28 categories, the chosen
// category types, picture B of the previews, and the renderer of the previews, which hands the
// two pictures and an "ImageCompose-Render" request for the transition's id to the
// image-processing object. User-interface thread only.

#include "cutlane/transitions/BaseEffectCollection.h"

#include <cstdint>
#include <memory>
#include <vector>

class VideoComposeCollection : public BaseEffectCollection
{
public:
    // The category types; the category of value k is the k-th category of the catalogue.
    enum tagVideoComposeType : int32_t
    {
        vctFade,
        vctEnhanced,
        vctTransform,
        vctMovie,
        vctGames,
        vctPuzzle,
        vctEffects,
        vctRotate,
        vctFlip,
        vctSwing,
        vctShatter,
        vctDiffuse,
        vctPage,
        vctFadeExtra,
        vctMosaic,
        vctClock,
        vctWipe,
        vctWipeExtra,
        vctWipeExtraSmooth,
        vctSlide,
        vctStencil,
        vctStencilSmooth,
        vctPush,
        vctStretch,
        vctGraduate,
        vctGraduateSmooth,
        vctPinwheelCurved,
        vctPinwheelCurvedSmooth,
    };
    static constexpr int kTypeCount = 28;
    // A set of types, bit k for the type of value k.
    using TVideoComposeTypes = uint32_t;
    static constexpr TVideoComposeTypes kAllComposeTypes = (TVideoComposeTypes(1) << kTypeCount) - 1;
    static constexpr TVideoComposeTypes TypeBit(tagVideoComposeType AType)
    {
        return TVideoComposeTypes(1) << AType;
    }

    // Builds the catalogue; the pictures arrive afterwards, so the items start without previews.
    explicit VideoComposeCollection(TComponent* AOwner);
    ~VideoComposeCollection() override;

    TBitmap* GeneratePreview(BaseEffectItem* AItem, double Position) override;
    double GetMaxTime() override;

    // Clears the items (not the categories) and builds the categories and their transitions.
    void FillCollection();
    // A transition item added to the collection's list and to the category; nothing without one.
    void AddItem(MubBaseEffectGroup* ACategory, const UnicodeString& ACaption, int32_t AComposeID);
    // Every transition item's DefaultTime from its id, then its still preview.
    void InitializePreview();
    // Enables the categories of the set; the caller selects the category again afterwards.
    void SetComposeTypes(TVideoComposeTypes Value);
    void SetLargeImageB(TPngImage* Value);

    TVideoComposeTypes GetComposeTypes() const { return FComposeTypes; }
    TPngImage* GetLargeImageB() const { return FLargeImageB.get(); }
    IUnknown* GetPreviewFrameB() const { return FPreviewFrameB.Get(); }
    int GetRandomNumber() const { return FRandomNumber; }

    // The still-preview position of a transition id; 27 for every id without a position of its
    // own, ids outside the catalogue included.
    static double GetDefaultTime(int32_t AComposeID);
    // The request that renders transition AComposeID: the effect runs from 10 to 60 on its
    // timeline, with a fade-in of 40.
    static UnicodeString PreviewRequest(int32_t AComposeID, int ARandomNumber);

protected:
    virtual void OnLargeImageBChange(TObject* Sender);

private:
    TVideoComposeTypes FComposeTypes = kAllComposeTypes;
    std::unique_ptr<TPngImage> FLargeImageB;
    Com::ComPtr<IUnknown> FPreviewFrameB;
    int FRandomNumber = 0;
    // The categories the catalogue made; the group list does not free them.
    std::vector<std::unique_ptr<MubBaseEffectGroup>> FCategories;
};
