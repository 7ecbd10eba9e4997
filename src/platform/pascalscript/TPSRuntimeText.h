// The run time's error texts, given once.
#pragma once

namespace Tallowin::PSRunText {

inline constexpr const char *DivisionByZero = "Division by zero.";
inline constexpr const char *OutOfRange = "Out of range.";
inline constexpr const char *InvalidTypeCast = "Invalid type cast.";
inline constexpr const char *NilObjectAccess = "Nil object access.";
inline constexpr const char *ObjectFreed = "The object has been freed.";
inline constexpr const char *StackOverflow = "Stack overflow.";
inline constexpr const char *Stopped = "Stopped.";
inline constexpr const char *VariantConvert = "Could not convert variant of type (%1) into type (%2)";
inline constexpr const char *HostOwnedObject = "This object belongs to the program and cannot be freed.";
inline constexpr const char *NotImplemented = "'%1' has no implementation in this program";

} // namespace Tallowin::PSRunText
