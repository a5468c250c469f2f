#include "cutlane/transitions/VideoComposeCollection.h"

#include "cutlane/transitions/TransitionCatalogue.h"

#include "foundation/MediaFrameHelpers.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/OleAuto.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>

namespace {

VARIANT UnknownVariant(IUnknown* unknown)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = unknown;
    return v;
}

} // namespace

VideoComposeCollection::VideoComposeCollection(TComponent* AOwner)
    : BaseEffectCollection(AOwner), FLargeImageB(std::make_unique<TPngImage>())
{
    FLargeImageB->OnChange = [this](TObject* Sender) { OnLargeImageBChange(Sender); };
    FillCollection();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The generator's range of the platform the ids were made for: 0 to 32767.
    FRandomNumber = std::rand() % 32768;
}

VideoComposeCollection::~VideoComposeCollection()
{
    FLargeImageB->OnChange = nullptr;
    FLargeImageB.reset();
    FPreviewFrameB.Reset();
    // The items leave their categories before the categories go.
    Clear();
    if (MubGroups* groups = GetGroups()) {
        static_cast<MubStandardGroups*>(groups)->Clear();
    }
    FCategories.clear();
}

void VideoComposeCollection::FillCollection()
{
    Clear();
    auto* groups = dynamic_cast<MubStandardGroups*>(GetGroups());
    if (!groups) {
        return;
    }
    // A second fill starts from no categories: the old ones, emptied with the items, would stay
    // in front of the new and take their indices.
    groups->Clear();
    FCategories.clear();
    const auto categories = TransitionCategories();
    const auto transitions = Transitions();
    size_t next = 0;
    for (int k = 0; k < static_cast<int>(categories.size()); ++k) {
        FCategories.push_back(std::make_unique<MubBaseEffectGroup>(groups));
        MubBaseEffectGroup* category = FCategories.back().get();
        groups->Add(category);
        category->SetCaption(categories[size_t(k)].Caption);
        const int before = GetCount();
        for (; next < transitions.size() && transitions[next].Category == k; ++next) {
            AddItem(category, transitions[next].Caption, transitions[next].ComposeID);
        }
        const int after = GetCount();
        for (int i = before; i < after; ++i) {
            if (auto* item = dynamic_cast<VideoComposeItem*>(GetItem(i))) {
                item->SetDefaultTime(GetDefaultTime(item->GetComposeID()));
                item->SetImageToRender();
            }
        }
    }
}

void VideoComposeCollection::AddItem(MubBaseEffectGroup* ACategory, const UnicodeString& ACaption,
                                     int32_t AComposeID)
{
    if (!ACategory) {
        return;
    }
    auto* item = new VideoComposeItem(ACaption, AComposeID);
    if (Add(item) < 0) {
        delete item;
        return;
    }
    ACategory->Add(item);
}

double VideoComposeCollection::GetDefaultTime(int32_t AComposeID)
{
    switch (AComposeID) {
    case 4801:
        return 15;
    case 4601:
    case 4603:
    case 4605:
    case 4607:
        return 17;
    case 5101:
    case 5103:
    case 5105:
    case 5107:
    case 5701:
        return 18;
    case 2501:
    case 2503:
    case 2505:
    case 2507:
        return 19;
    case 3702:
    case 3705:
        return 20;
    case 2101:
    case 2102:
    case 2103:
    case 2104:
    case 2302:
    case 2304:
    case 4903:
    case 4904:
        return 21;
    case 5601:
    case 5602:
        return 22;
    case 4901:
        return 23;
    case 16:
        return 35;
    default:
        break;
    }
    if (AComposeID >= 2601 && AComposeID <= 2608) {
        return 23;
    }
    // The page turns.
    if ((AComposeID >= 2409 && AComposeID <= 2412) || (AComposeID >= 2420 && AComposeID <= 2443)) {
        return 30;
    }
    return 27;
}

double VideoComposeCollection::GetMaxTime()
{
    return 60;
}

UnicodeString VideoComposeCollection::PreviewRequest(int32_t AComposeID, int ARandomNumber)
{
    std::u16string text = u"<transforms><ImageCompose-Render effectid=\"";
    for (char c : std::to_string(AComposeID)) {
        text += char16_t(c);
    }
    text += u"\" tileswidth=\"0\" tilesheight=\"0\" randomnumber=\"";
    for (char c : std::to_string(ARandomNumber)) {
        text += char16_t(c);
    }
    text +=
        u"\"><timeline type=\"1\" begin=\"10\" end=\"60\" fadein=\"40\" fadeout=\"0\" completeness=\"1.0\" />"
        u"</ImageCompose-Render></transforms>";
    return UnicodeString(text.c_str(), static_cast<int>(text.size()));
}

TBitmap* VideoComposeCollection::GeneratePreview(BaseEffectItem* AItem, double Position)
{
    if (!AItem || FLargeImage->Empty()) {
        return nullptr;
    }
    auto* item = dynamic_cast<VideoComposeItem*>(AItem);
    if (!item || !FPreviewFrameA || item->GetComposeID() <= 0 || FLargeImageB->Empty() || !FPreviewFrameB ||
        !GetPictureTransformer()) {
        return GetBasePreview();
    }
    if (Position < 0) {
        Position = 0;
    }
    IImageTransforms* transforms = GetPictureTransformer();
    if (FAILED(transforms->SetSource(0, UnknownVariant(FPreviewFrameA.Get()))) ||
        FAILED(transforms->SetSource(1, UnknownVariant(FPreviewFrameA.Get()))) ||
        FAILED(transforms->SetSource(2, UnknownVariant(FPreviewFrameB.Get())))) {
        return GetBasePreview();
    }
    const Com::Bstr request(PreviewRequest(item->GetComposeID(), FRandomNumber).Std());
    const Com::Bstr timeName(u"Time");
    VARIANT time;
    VariantInit(&time);
    time.vt = VT_R8;
    time.dblVal = Position;
    if (FAILED(transforms->SetImageParam(timeName.Get(), time))) {
        return GetBasePreview();
    }
    try {
        VARIANT_BOOL parsed = VARIANT_FALSE;
        VARIANT_BOOL done = VARIANT_FALSE;
        OLE_CHECK(transforms->SetXml(request.Get(), &parsed));
        if (parsed != VARIANT_TRUE) {
            return GetBasePreview();
        }
        OLE_CHECK(transforms->Transform(&done));
        if (done != VARIANT_TRUE) {
            return GetBasePreview();
        }
        Com::Variant result;
        result.vt = VT_UNKNOWN;
        if (transforms->GetResult(0, &result) != S_OK || result.vt != VT_UNKNOWN || !result.punkVal) {
            return GetBasePreview();
        }
        TBitmap* bitmap = nullptr;
        const bool ok = PX3::VideoDataToBitmap(result.punkVal, &bitmap);
        result.Clear();
        if (!ok || !bitmap) {
            delete bitmap;
            return GetBasePreview();
        }
        return bitmap;
    } catch (const std::exception&) {
        return GetBasePreview();
    }
}

void VideoComposeCollection::InitializePreview()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* item = dynamic_cast<VideoComposeItem*>(GetItem(i))) {
            item->SetDefaultTime(GetDefaultTime(item->GetComposeID()));
            item->SetImageToRender();
        }
    }
}

void VideoComposeCollection::SetComposeTypes(TVideoComposeTypes Value)
{
    Value &= kAllComposeTypes;
    if (Value == FComposeTypes) {
        return;
    }
    FComposeTypes = Value;
    const int categories = CategoryCount();
    for (int k = 0; k < kTypeCount && k < categories; ++k) {
        if (MubBaseEffectGroup* category = Category(k)) {
            category->SetEnabled((Value >> k) & 1u);
        }
    }
}

void VideoComposeCollection::SetLargeImageB(TPngImage* Value)
{
    if (!Value || Value->Empty()) {
        RenderPendingPreviews();
    }
    AssignPicture(FLargeImageB.get(), Value);
}

void VideoComposeCollection::OnLargeImageBChange(TObject* /*Sender*/)
{
    FPreviewFrameB.Reset();
    if (FLargeImageB->Empty()) {
        return;
    }
    // A failed conversion leaves the frame empty: later renders fall back to picture A.
    if (!PngImageToVideoData(FLargeImageB.get(), FPreviewFrameB.Put(), false, false)) {
        FPreviewFrameB.Reset();
    }
    UpdatePreview();
}
