#pragma once

// The values of a format object's properties, described by its class's tables of
// FormatProperty. Puts are range-checked (E_INVALIDARG leaves the value unchanged); copies
// are deep.

#include "suite/QivEncodeProfiles3/FormatProperty.h"

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Qiv {

using PropertyTable = std::span<const FormatProperty* const>;

class PropertySet
{
public:
    explicit PropertySet(std::initializer_list<PropertyTable> tables);

    void SetDefaults();
    const std::vector<const FormatProperty*>& Properties() const { return properties_; }
    // By name, exactly; null when the class has no such property.
    const FormatProperty* Find(std::string_view name) const;
    bool Has(const FormatProperty& property) const { return IndexOf(property) >= 0; }
    // Whether a value was given since the defaults: a put that was taken, or a take-over of a
    // given value.
    bool Given(const FormatProperty& property) const;

    // Long, Bool and FourCC properties.
    LONG GetLong(const FormatProperty& property) const;
    HRESULT SetLong(const FormatProperty& property, LONG value);
    double GetDouble(const FormatProperty& property) const;
    HRESULT SetDouble(const FormatProperty& property, double value);
    std::u16string GetText(const FormatProperty& property) const;
    HRESULT SetText(const FormatProperty& property, std::u16string value);
    std::vector<uint8_t> GetBytes(const FormatProperty& property) const;
    HRESULT SetBytes(const FormatProperty& property, std::vector<uint8_t> value);

    // Copies every property of `other` that this set has under the same name and kind.
    void TakeOver(const PropertySet& other);

    // The XML text of a value, and back; FromText refuses text that does not read as the kind or
    // lies outside the range (E_INVALIDARG).
    std::u16string ToText(const FormatProperty& property) const;
    HRESULT FromText(const FormatProperty& property, std::u16string_view text);

    bool operator==(const PropertySet& other) const;

private:
    using Value = std::variant<LONG, double, std::u16string, std::vector<uint8_t>>;
    int IndexOf(const FormatProperty& property) const;

    std::vector<const FormatProperty*> properties_;
    std::vector<Value> values_;
    std::vector<uint8_t> given_;
};

} // namespace Qiv
