// The run time's error texts, given once.
#pragma once

namespace Tallowin::PSRunText {

inline constexpr const char *DivisionByZero = "Division by zero.";
// Date routines raise this for a value that cannot be decoded, and for year increments that leave
// the years 1 to 9999.
inline constexpr const char *OutOfRange = "Out of range.";
inline constexpr const char *InvalidTypeCast = "Invalid type cast.";
inline constexpr const char *NilObjectAccess = "Nil object access.";
inline constexpr const char *ObjectFreed = "The object has been freed.";
inline constexpr const char *StackOverflow = "Stack overflow.";
inline constexpr const char *Stopped = "Stopped.";
// The type converted from goes into %1, the type wanted into %2.
inline constexpr const char *VariantConvert = "Could not convert variant of type (%1) into type (%2)";
inline constexpr const char *HostOwnedObject = "This object belongs to the program and cannot be freed.";
inline constexpr const char *NotCompiled = "The script has not been compiled.";
inline constexpr const char *AlreadyRunning = "A script is already running.";
inline constexpr const char *NotImplemented = "'%1' has no implementation in this program";

// The built-in library's conversion errors (EConvertError).
inline constexpr const char *InvalidInteger = "'%1' is not a valid integer value";
inline constexpr const char *InvalidFloat = "'%1' is not a valid floating point value";

} // namespace Tallowin::PSRunText

namespace Tallowin::PSClassText {

inline constexpr const char *ListIndex = "List index out of bounds (%1)";
inline constexpr const char *Duplicates = "String list does not allow duplicates";
inline constexpr const char *SortedList = "Operation not allowed on sorted list";
// %1 is the file name and %2 the reason. Pass both to one arg call, since a file name may itself
// contain a percent sign and a digit, which a chained call would replace.
inline constexpr const char *CannotOpen = "Cannot open file \"%1\". %2";
inline constexpr const char *CannotCreate = "Cannot create file \"%1\". %2";
inline constexpr const char *CannotAssign = "Cannot assign a %1 to a %2";

} // namespace Tallowin::PSClassText

namespace Tallowin::PSDateText {

// The date routines pass the seven rejected parts as one text, zero-padded, such as 2024-02-30
// 00:00:00.000.
inline constexpr const char *InvalidDateTime = "Invalid date/timestamp : \"%1\"";

} // namespace Tallowin::PSDateText

namespace Tallowin::PSDBText {

inline constexpr const char *FieldIndex = "Field index out of range (%1)";

} // namespace Tallowin::PSDBText
