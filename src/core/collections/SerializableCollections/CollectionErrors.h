#pragma once
// Message texts and errors of the persisted hash collections. Misuse of a collection (a
// duplicate Add, a missing key read through the indexer, a changed collection under a
// running enumerator) is a programming error and raises one of these; every message text
// is its own name. Damaged persisted state is not misuse: restoring it is refused with a
// log line instead (see the collections' Restore).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace SerializableCollections {

struct SR {
    static constexpr std::string_view InvalidOperation_EnumFailedVersion = "InvalidOperation_EnumFailedVersion";
    static constexpr std::string_view InvalidOperation_EnumOpCantHappen = "InvalidOperation_EnumOpCantHappen";
    static constexpr std::string_view ArgumentOutOfRange_Index = "ArgumentOutOfRange_Index";
    static constexpr std::string_view Argument_InvalidArrayType = "Argument_InvalidArrayType";
    static constexpr std::string_view NotSupported_ValueCollectionSet = "NotSupported_ValueCollectionSet";
    static constexpr std::string_view Arg_RankMultiDimNotSupported = "Arg_RankMultiDimNotSupported";
    static constexpr std::string_view Arg_ArrayPlusOffTooSmall = "Arg_ArrayPlusOffTooSmall";
    static constexpr std::string_view Arg_NonZeroLowerBound = "Arg_NonZeroLowerBound";
    static constexpr std::string_view NotSupported_KeyCollectionSet = "NotSupported_KeyCollectionSet";
    static constexpr std::string_view Arg_WrongType = "Arg_WrongType";
    static constexpr std::string_view ArgumentOutOfRange_NeedNonNegNum = "ArgumentOutOfRange_NeedNonNegNum";
    static constexpr std::string_view Arg_HTCapacityOverflow = "Arg_HTCapacityOverflow";
    static constexpr std::string_view Argument_AddingDuplicate = "Argument_AddingDuplicate";
};

class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(std::string_view message, std::string_view paramName = {})
        : std::invalid_argument(std::string(message))
        , m_paramName(paramName)
    {
    }
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

// A required argument was absent (a null key, no array).
class ArgumentNullError : public ArgumentError {
public:
    explicit ArgumentNullError(std::string_view paramName) : ArgumentError("Value cannot be null.", paramName) {}
};

class ArgumentOutOfRangeError : public ArgumentError {
public:
    ArgumentOutOfRangeError(std::string_view paramName, std::int64_t actualValue, std::string_view message)
        : ArgumentError(message, paramName)
        , m_actualValue(actualValue)
    {
    }
    std::int64_t ActualValue() const noexcept { return m_actualValue; }

private:
    std::int64_t m_actualValue;
};

class KeyNotFoundError : public std::out_of_range {
public:
    KeyNotFoundError() : std::out_of_range("The given key was not present in the dictionary.") {}
};

class InvalidOperationError : public std::logic_error {
public:
    explicit InvalidOperationError(std::string_view message) : std::logic_error(std::string(message)) {}
};

class NotSupportedError : public std::logic_error {
public:
    explicit NotSupportedError(std::string_view message = "Specified method is not supported.")
        : std::logic_error(std::string(message))
    {
    }
};

} // namespace SerializableCollections
