#pragma once

// The state of one format object: its class, its property values and its named options, with
// the interface-level operations every format class shares (checked gets and puts,
// duplication, take-over from another format).

#include "suite/QivEncodeProfiles3/AdditionalParams.h"
#include "suite/QivEncodeProfiles3/FormatClasses.h"
#include "suite/QivEncodeProfiles3/PropertySet.h"

#include "platform/com/ComInterfaces.h"

namespace Qiv {

class FormatCore
{
public:
    FormatCore(const FormatClassInfo& info, PropertySet properties);

    const FormatClassInfo& Class() const { return *info_; }
    PropertySet& Properties() { return properties_; }
    const PropertySet& Properties() const { return properties_; }
    AdditionalParams& Params() { return params_; }
    const AdditionalParams& Params() const { return params_; }

    HRESULT GetLong(const FormatProperty& property, LONG* value) const;
    HRESULT SetLong(const FormatProperty& property, LONG value);
    HRESULT GetDouble(const FormatProperty& property, DOUBLE* value) const;
    HRESULT SetDouble(const FormatProperty& property, DOUBLE value);
    HRESULT GetBytes(const FormatProperty& property, SAFEARRAY** value) const;
    HRESULT SetBytes(const FormatProperty& property, SAFEARRAY* value);
    // OLE booleans: any non-zero put is stored as true (-1).
    HRESULT GetBool(const FormatProperty& property, VARIANT_BOOL* value) const;
    HRESULT SetBool(const FormatProperty& property, VARIANT_BOOL value);
    // A new BSTR for the caller; a null put stores the empty text.
    HRESULT GetText(const FormatProperty& property, BSTR* value) const;
    HRESULT SetText(const FormatProperty& property, BSTR value);
    // One value of a per-index setting kept as a Bytes property of little-endian 32-bit values;
    // E_INVALIDARG for an index outside [0, count). A value never written reads as 0.
    HRESULT GetIndexedLong(const FormatProperty& property, LONG index, LONG count, LONG* value) const;
    HRESULT SetIndexedLong(const FormatProperty& property, LONG index, LONG count, LONG value);

    // A new object of this class holding a copy of this state.
    HRESULT Duplicate(IUnknown** copy) const;
    // Takes over the properties (by name) and named options of another format of the same
    // media type; one of this component's formats is copied by its tables, an outside one
    // through its video or audio interface. E_INVALIDARG for another media type.
    HRESULT TakeOver(IUnknown* other);

private:
    const FormatClassInfo* info_;
    PropertySet properties_;
    AdditionalParams params_;
};

} // namespace Qiv
