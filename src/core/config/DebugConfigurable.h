#pragma once
// How a settings type (and each record nested in one) shows its fields to the debug
// overrides, in place of reflection (debug builds only).
//
// VisitDebugFields hands every instance field to the visitor in declaration order: a
// scalar as a DebugConfigField, a record as its name and the object it holds (null when it
// holds nothing). The records below a settings object must form a tree. A type that
// inherits fields visits its base's fields where the language would list them. The
// visitor may keep the fields it is given only while the visited object lives.

#ifndef NDEBUG

#include "core/config/DebugConfigField.h"
#include "core/config/DebugConfigMetaData.h"

#include <string_view>

namespace Quendle::Core::Settings {

class DebugConfigurable;

class DebugConfigFieldVisitor {
public:
    virtual ~DebugConfigFieldVisitor() = default;
    virtual void Scalar(DebugConfigField field) = 0;
    virtual void Record(std::string_view name, DebugConfigurable* record) = 0;
};

class DebugConfigurable {
public:
    virtual ~DebugConfigurable() = default;

    // Namespaces and type joined by '.', a nested type after its declaring type and '+':
    // "Quendle.Advertising.AdvertisingDebugSettings".
    virtual std::string_view DebugFullTypeName() const = 0;
    // The marker the type itself carries (not one of a base), or null.
    virtual const ConfigMetaData* DebugMetaData() const { return nullptr; }
    virtual void VisitDebugFields(DebugConfigFieldVisitor& visitor) = 0;
};

} // namespace Quendle::Core::Settings

#endif
