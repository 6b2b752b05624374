/*
 * Builds the fixed user-facing messages of the error classes, quoting the offending text, value
 * name or index as given.
 */
#include "platform/Exceptions.h"

namespace tidemark {

// A negative index keeps its sign, as in "List index out of bounds (-1)".
EStringListError::EStringListError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

EConvertError EConvertError::invalidInteger(const std::string& text) {
    return EConvertError("'" + text + "' is not a valid integer value");
}

ERegistryException ERegistryException::invalidDataType(const std::string& valueName) {
    return ERegistryException("Invalid data type for '" + valueName + "'");
}

ERegistryException ERegistryException::failedToSetData(const std::string& valueName) {
    return ERegistryException("Failed to set data for '" + valueName + "'");
}

} // namespace tidemark
