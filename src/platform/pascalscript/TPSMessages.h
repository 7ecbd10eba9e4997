// The compiler's message texts, given once, and the form in which messages are rendered.
#pragma once

#include <QString>

namespace Tallowin::PSText {

// Errors. %1, %2 are filled with QString::arg.
inline constexpr const char *UnknownIdentifier = "Unknown identifier '%1'";
inline constexpr const char *IdentifierRedeclared = "Identifier redeclared: '%1'";
inline constexpr const char *TypeMismatch = "Type mismatch";
// The expected text goes into %1, the text found into %2. Fill both with one arg(a, b) call: with
// chained calls, a first text that itself contains %1 or %2 would be altered by the second.
inline constexpr const char *Expected = "'%1' expected but '%2' found";
inline constexpr const char *NotEnoughParameters = "Not enough actual parameters";
inline constexpr const char *TooManyParameters = "Too many actual parameters";
inline constexpr const char *ConstantExpected = "Constant expression expected";
inline constexpr const char *VariableRequired = "Variable required";
inline constexpr const char *CannotAssign = "Cannot assign to '%1'";
inline constexpr const char *BreakOutsideLoop = "BREAK or CONTINUE outside of loop";
inline constexpr const char *UnsatisfiedForward = "Unsatisfied forward declaration: '%1'";
inline constexpr const char *DuplicateCaseLabel = "Duplicate case label";
// The scanner reports this at the opening quote of the piece, also when the line ends before the
// closing quote.
inline constexpr const char *UnterminatedString = "Unterminated string";
// Serves directives as well as comments: a {$ without its closing brace ends here too, at the
// position of the opening brace.
inline constexpr const char *UnterminatedComment = "Unterminated comment";
inline constexpr const char *UnexpectedEnd = "Unexpected end of file";
inline constexpr const char *DivisionByZero = "Division by zero";
// The scanner also gives this when it has no callback to ask for files, so each include then fails
// with it.
inline constexpr const char *FileNotFound = "File not found: '%1'";
inline constexpr const char *IncludeTooDeep = "Include files nested too deeply: '%1'";
// Placed at the innermost conditional still open, not at the end of the text.
inline constexpr const char *MissingEndif = "Missing {$ENDIF}";
// %1 is the bare directive name in upper case, since the braces and the dollar sign are already
// here: ELSE gives "Misplaced {$ELSE}".
inline constexpr const char *MisplacedDirective = "Misplaced {$%1}";
inline constexpr const char *InvalidCharacter = "Invalid character '%1'";
// The scanner fills in the literal as far as it was read, and uses the same text for a character
// code that is empty or too large.
inline constexpr const char *InvalidNumber = "Invalid number '%1'";
inline constexpr const char *DllNotSupported = "DLL calls are not supported on this platform";
// The verb is plural, so %1 must be a plural noun.
inline constexpr const char *NotSupported = "%1 are not supported in scripts";
inline constexpr const char *OrdinalExpected = "Ordinal type required";
inline constexpr const char *ClassExpected = "Class type required";
inline constexpr const char *ExceptionClassExpected = "Exception class required: '%1'";
// Two markers, to be filled in one arg(a, b) call as for Expected.
inline constexpr const char *IncompatibleTypes = "Incompatible types: '%1' and '%2'";
inline constexpr const char *OperatorNotApplicable = "Operator not applicable to this operand type";
inline constexpr const char *ConstantOutOfRange = "Constant expression violates subrange bounds";
inline constexpr const char *DeclarationDiffers = "Declaration of '%1' differs from previous declaration";
inline constexpr const char *ReadOnlyProperty = "Cannot assign to a read-only property";
inline constexpr const char *WriteOnlyProperty = "Cannot read a write-only property";
inline constexpr const char *ExpressionHasNoValue = "Expression has no value";
inline constexpr const char *StatementExpected = "Statement expected";
inline constexpr const char *RaiseOutsideHandler = "RAISE without an object outside of an exception handler";
inline constexpr const char *NoDefaultProperty = "Class '%1' has no default property";
inline constexpr const char *ArrayTypeRequired = "Array type required";
inline constexpr const char *RecordOrObjectRequired = "Record, object or class type required";
inline constexpr const char *LowGreaterThanHigh = "Low bound exceeds high bound";
inline constexpr const char *SetTooLarge = "Sets may have at most 256 elements";
inline constexpr const char *NestedTooDeeply = "Statements or expressions nested too deeply";
inline constexpr const char *InvalidRegistration = "Invalid registered declaration '%1': %2";

// Warnings and hints.
inline constexpr const char *ResultMightBeUndefined = "Return value of function '%1' might be undefined";
inline constexpr const char *VariableNeverUsed = "Variable '%1' never used";

} // namespace Tallowin::PSText
