// The kit's own everyday routines: conversions between numbers and text, string helpers and mathematics.
#pragma once

#include <QString>

namespace Tallowin {

class TPSCompiler;

namespace PSBuiltins {

/// Declares the built-in routines with their bindings. Numbers are written and read with the user's decimal
/// separator; a text that is no number raises EConvertError.
void Register(TPSCompiler &compiler);

/// The language's FloatToStr: 15 significant digits in the general form ("1.5", "1E20", "1.5E-7"), with the
/// given decimal separator.
QString FloatToStr(double value, QChar decimalSeparator);
/// Trims characters up to the blank from both ends, as the language's Trim does.
QString Trim(const QString &text);

} // namespace PSBuiltins
} // namespace Tallowin
