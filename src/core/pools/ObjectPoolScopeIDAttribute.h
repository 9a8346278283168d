#pragma once
// Markers for the pool's scope ids, read by authoring tools only: a scope-id constant with
// its display name, a class that holds such constants, and an int field to be chosen among
// them. They carry their values and do nothing at run time.

#include <string>
#include <utility>

namespace Quendle::Core {

struct ObjectPoolScopeIDAttribute {
    explicit ObjectPoolScopeIDAttribute(std::string debugName) : DebugName(std::move(debugName)) {}
    std::string DebugName;
};

struct ObjectPoolScopeIDHolderAttribute {};

struct ObjectPoolScopeIDDropDownAttribute {};

} // namespace Quendle::Core
