#pragma once

// One video or audio effect on a stretch of a host object (a clip, or an effect object of an
// effect or text line): the catalogue id, four positions as fractions of the host's span
// (0 = host begin, 1 = host end), named parameters as variant values, an enabled flag and a
// region mask. The editor sets the fades and the parameters; everything else changes by
// reading XML. Changes announce OnEffectChange when the effect is in a timeline.

#include "timeline/model/Mask.h"
#include "timeline/model/TimeLineDataObject.h"

#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"

#include <utility>
#include <vector>

namespace TimeLineEditing {

class Effect : public TimeLineDataObject
{
public:
    // Id -1 (no effect), begin 0, end 1, fade-in 0, fade-out 1, enabled, a default mask.
    explicit Effect(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    // A parameter comes through as its written text read back as its type; one that cannot be
    // written (no name, a name that is no attribute name or "varianttype", a value without
    // text) is left out, as the reader passes over its element.
    void ReadNative(const Effect& other);
    // Forgets its owner first, so nothing it frees reaches a timeline; fires no event.
    ~Effect() override;
    // The effect list that holds the effect.
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    int GetId() const { return id_; }
    double GetBegin() const { return begin_; }
    double GetEnd() const { return end_; }
    double GetFadeIn() const { return fadein_; }
    double GetFadeOut() const { return fadeout_; }
    bool GetEnabled() const { return enabled_; }
    Mask& GetMask() { return mask_; }

    void SetFadeIn(double value);
    void SetFadeOut(double value);

    // Stores a copy of value under name, replacing (and moving to the end) an entry of the same
    // name; false, the effect unchanged, when the value cannot be copied. Names compare exactly.
    bool SetProperty(const WCHAR* name, const VARIANT& value);
    // Copies the named value into out (VariantCopy: out must be initialised); false when there
    // is no such property or the copy fails.
    bool GetProperty(const WCHAR* name, VARIANT* out) const;
    int GetPropertiesCount() const { return static_cast<int>(properties_.size()); }
    // Frees what out held and stores a copy of the name; false, out untouched, when the index is
    // outside the table or the stored name is absent.
    bool GetPropertyName(int index, BSTR* out) const;
    // False when the index is outside the table or the copy fails.
    bool GetPropertyValue(int index, VARIANT* out) const;
    void ClearProperties();

private:
    // One parameter: an owned name (null when absent) and an owned value.
    class Property
    {
    public:
        Property(Com::Bstr name, Com::Variant value) : name_(std::move(name)), value_(std::move(value)) {}
        Property(const Property&) = delete;
        Property& operator=(const Property&) = delete;
        Property(Property&& other) noexcept = default;
        Property& operator=(Property&& other) noexcept = default;

        BSTR Name() const { return name_.Get(); }
        const VARIANT& Value() const { return value_; }
        bool HasName(const WCHAR* name) const;

    private:
        Com::Bstr name_;
        Com::Variant value_;
    };

    int FindProperty(const WCHAR* name) const;
    void ReadProperties(const XML::XMLNodeWrapper& properties);

    int id_ = -1;
    double begin_ = 0.0;
    double end_ = 1.0;
    double fadein_ = 0.0;
    double fadeout_ = 1.0;
    Mask mask_;
    std::vector<Property> properties_;
    bool enabled_ = true;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
