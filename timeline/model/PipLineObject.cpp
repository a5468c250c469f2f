/*
 * Sets up a picture-in-picture clip and carries its extra parts to and from XML or from another
 * clip. The constructor derives the trajectory's aspect from the source's video format. Reading
 * and writing run the base class first and add the trajectory, chroma key, transitions and opacity
 * only when it succeeds.
 */
#include "timeline/model/PipLineObject.h"

#include "timeline/model/ElementName.h"
#include "timeline/model/Source.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include "platform/com/ComCheck.h"
#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace TimeLineEditing {

using namespace XMLReading;

PipLineObject::PipLineObject(Source* source) : BaseSourceLineObject(source, true)
{
    // Called from the body because trajectory_ is built only after the base class is done.
    TakeAspectFromSource();
}

void PipLineObject::TakeAspectFromSource()
{
    Source* source = GetSource();
    if (!source) {
        return;
    }
    Com::ComPtr<IUnknown> format;
    if (!source->GetVideoFormat(format.Put()) || !format) {
        return;
    }
    Com::ComPtr<IQivVideoFormat> video;
    if (FAILED(format.As(&video)) || !video) {
        return;
    }
    // Zero start values matter: if a getter fails without writing, the ratio comes out as 0 and
    // the frame size is tried instead.
    LONG x = 0;
    LONG y = 0;
    OLE_CHECK_REPORT(video->get_AspectRatioX(&x));
    OLE_CHECK_REPORT(video->get_AspectRatioY(&y));
    // The cast comes before the division, so 16 and 9 give about 1.78 and not the whole number 1.
    double ratio = y != 0 ? static_cast<double>(x) / y : 0;
    if (!(ratio > 0)) {
        LONG width = 0;
        LONG height = 0;
        OLE_CHECK_REPORT(video->get_Width(&width));
        OLE_CHECK_REPORT(video->get_Height(&height));
        if (height == 0) {
            // No ratio can be told: the trajectory keeps its default aspect.
            return;
        }
        // Used when the stated aspect is zero or negative; a 720 by 576 frame then gives 1.25,
        // which treats the pixels as square.
        ratio = static_cast<double>(width) / height;
    }
    trajectory_.SetAspect(ratio);
}

bool PipLineObject::WriteXML(ElementWriter node)
{
    if (!BaseSourceLineObject::WriteXML(node)) {
        return false;
    }
    WriteTo(&trajectory_, node.AppendNode(u"Trajectory"));
    WriteTo(&chromokey_, node.AppendNode(u"Chromokey"));
    // Both transitions use the same element name, and ReadXML tells them apart by position alone,
    // so the begin one must be written before the end one.
    ElementWriter begin = node.AppendNode(u"VideoCompose");
    if (WriteTo(&beginCompose_, begin)) {
        begin.SetAttributeValue(u"duration", beginComposeDuration_);
    }
    ElementWriter end = node.AppendNode(u"VideoCompose");
    if (WriteTo(&endCompose_, end)) {
        end.SetAttributeValue(u"duration", endComposeDuration_);
    }
    ElementWriter transparency = node.AppendNode(u"Transparency");
    if (transparency.IsValid()) {
        transparency.SetAttributeValue(u"value", transparency_);
    }
    return true;
}

bool PipLineObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectChange(this, true);
    }
    // The result is kept instead of returned at once, so the closing OnObjectChange goes out even
    // when the base read fails.
    bool result = BaseSourceLineObject::ReadXML(node);
    if (result) {
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"Trajectory"); child.IsValid()) {
            trajectory_.ReadXML(child);
        }
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"Chromokey"); child.IsValid()) {
            chromokey_.ReadXML(child);
        }
        // Counts only "VideoCompose" elements, so others may stand between them. The first is the
        // begin transition and the second the end one; with just one present, the end transition
        // is not touched.
        int composes = 0;
        for (const XML::XMLNodeWrapper& child : ElementChildren(node)) {
            if (!IsElementNamed(child, u"VideoCompose")) {
                continue;
            }
            if (composes == 0) {
                beginCompose_.ReadXML(child);
                ReadDouble(child, u"duration", beginComposeDuration_);
            } else if (composes == 1) {
                endCompose_.ReadXML(child);
                ReadDouble(child, u"duration", endComposeDuration_);
            } else {
                break;
            }
            ++composes;
        }
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"Transparency"); child.IsValid()) {
            ReadInt(child, u"value", transparency_);
        }
    }
    if (events) {
        events->OnObjectChange(this, false);
    }
    return result;
}

bool PipLineObject::ReadNative(const BaseLineObject& other)
{
    bool result = BaseSourceLineObject::ReadNative(other);
    auto* clip = dynamic_cast<const PipLineObject*>(&other);
    // If the other object is not a picture-in-picture clip, only the base part is taken and the
    // base result is still returned.
    if (result && clip) {
        trajectory_.ReadNative(clip->trajectory_);
        chromokey_.ReadNative(clip->chromokey_);
        beginCompose_.ReadNative(clip->beginCompose_);
        StoredReal(clip->beginComposeDuration_, beginComposeDuration_);
        endCompose_.ReadNative(clip->endCompose_);
        StoredReal(clip->endComposeDuration_, endComposeDuration_);
        transparency_ = clip->transparency_;
    }
    return result;
}

} // namespace TimeLineEditing
