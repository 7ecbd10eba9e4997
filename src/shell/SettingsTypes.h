// Enumerations of the settings keys that the generated SQL and the diagnostics follow.
#pragma once

#include <QObject>

namespace Tallowin {

namespace SettingsTypes {
Q_NAMESPACE

/// Case of keywords in generated SQL.
enum class TCapitalization { cpUpperCase, cpLowerCase };
Q_ENUM_NS(TCapitalization)

/// Identifier quoting in generated SQL (the same ordinals as the SQL layer's TQuoteChars).
enum class TQuoteChars { qcDoubleQuotes, qcBrackets };
Q_ENUM_NS(TQuoteChars)

/// ALTER TABLE where possible, or always rebuild the table.
enum class TTableRestructureMode { trmAlterTable, trmRebuild };
Q_ENUM_NS(TTableRestructureMode)

/// The diagnostics level as the settings file names it (ordinals of the diagnostics ini file).
enum class TDiagnosticLevel { dlOff, dlLogging, dlDeep };
Q_ENUM_NS(TDiagnosticLevel)

} // namespace SettingsTypes

using SettingsTypes::TCapitalization;
using SettingsTypes::TTableRestructureMode;

} // namespace Tallowin
