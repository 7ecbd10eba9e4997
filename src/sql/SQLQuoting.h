// How names are written into SQL text: quoting, dequoting, dotted names, comparisons,
// and the keyword and reserved-word lists that decide whether a word may stand bare.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The identifier quote setting: which pair encloses a name that must be quoted.
enum class TQuoteChars {
    qcDoubleQuotes, ///< two double-quote characters
    qcBrackets,     ///< "[]" (the default)
};

/// A name split into schema and object name (both dequoted).
struct TObjectName
{
    QString Schema;
    QString Name;
};

/// A column name split into schema, table and column (all dequoted).
struct TColumnName
{
    QString Schema;
    QString Table;
    QString Column;
};

// --- The process-wide quote pair -------------------------------------------------------------

/// The identifier quote pair: exactly two characters, "[]" at start. Safe to read from any thread;
/// a reader always sees either the old or the new pair whole.
QString IdentifierQuotePair();

/// Sets the quote pair from the setting; called on the main thread when `QuoteChars` changes.
/// Only the two pairs of `TQuoteChars` are ever stored.
void SetIdentifierQuotePair(TQuoteChars quoteChars);

// --- Keyword and reserved-word lists -----------------------------------------------------------

/// The process-wide SQLite keyword list (sorted, case ignored). Holds the built-in defaults
/// until the SQLite driver replaces it with the loaded library's list. Safe to read from any thread.
QStringList SQLiteKeywords();

/// Replaces the keyword list (the driver feeds the library's keywords here after a load).
/// Written on the main thread only; the list is sorted and de-duplicated ignoring case.
void SetSQLiteKeywords(const QStringList &keywords);

/// Restores the built-in default keyword list (147 words).
void LoadDefaultKeywords();

/// The 58 reserved words (sorted, fixed for the whole process).
QStringList ReservedWords();

/// Whether the word is in `SQLiteKeywords`, ASCII case ignored.
bool IsSQLiteKeyword(QStringView word);

/// Whether the word is in `ReservedWords`, ASCII case ignored.
bool IsReservedWord(QStringView word);

// --- Tests on single names ---------------------------------------------------------------------

/// True when both have the same length and are equal ignoring the case of A to Z.
bool SameIdentifierText(QStringView a, QStringView b);

/// Not empty, and every character is "_" or a letter, or (after the first) a decimal digit.
bool IsPlainIdentifier(QStringView name);

/// At least two characters long and enclosed in brackets, double quotes, backquotes or apostrophes,
/// the enclosing character doubled inside (brackets allow no doubling).
bool IsQuotedIdentifier(QStringView name);

/// Whether a word may be used as an identifier token without change (bare or enclosed).
bool IsIdentifierWord(QStringView word);

// --- Quoting and unquoting ---------------------------------------------------------------------

/// Encloses the name in the pair; equal characters are doubled inside, a bracket-style pair
/// escapes nothing. Throws ECustomException when the pair is shorter than two characters.
QString QuoteWithPair(const QString &name, const QString &pair);

/// `QuoteWithPair` with the configured pair; with "[]" a name holding "[" or "]" gets double quotes.
QString EncloseIdentifier(const QString &name);

/// The name unchanged when it is (trimmed) "*" or already quoted, else `EncloseIdentifier` of it.
QString QuoteIdentifier(const QString &name);

/// The name without its enclosing quotes (doubled quotes made single); unchanged unless quoted.
QString DequoteIdentifier(const QString &name);

/// Dequoted and bare when plain, else quoted. Keywords are not considered; "" gives the bare pair.
QString QuoteIdentifierIfNeeded(const QString &name);

/// As `QuoteIdentifierIfNeeded`, but an empty name stays empty.
QString QuoteIdentifierIfNeededOrEmpty(const QString &name);

// --- Dotted names ------------------------------------------------------------------------------

/// Reads one dequoted part from the 1-based position up to the next "." outside quotes and moves
/// the position past the part and its dot.
QString NextNamePart(const QString &text, int &position);

/// One part gives an empty schema; two give schema and name; a third part is ignored.
TObjectName SplitObjectName(const QString &text);

/// One part is the column; two are table and column; three are schema, table and column.
TColumnName SplitColumnName(const QString &text);

/// schema.name with both parts quoted; an empty schema (also a bare quote pair) is left out.
QString QuoteObjectName(const QString &schema, const QString &name);

/// table.column with both parts quoted; an empty table is left out.
QString QuoteColumnName(const QString &table, const QString &column);

/// schema.table.column with every part quoted; each empty leading part is left out.
QString QuoteFullColumnName(const QString &schema, const QString &table, const QString &column);

/// As `QuoteObjectName`, each part through `QuoteIdentifierIfNeeded`.
QString QuoteObjectNameIfNeeded(const QString &schema, const QString &name);

/// The canonical written form of a (possibly qualified) object name, used for comparisons.
QString QuoteQualifiedName(const QString &text);

/// A dotted column name split into two parts and rewritten by `QuoteColumnName`.
QString QuoteQualifiedColumnName(const QString &text);

/// A dotted name rewritten by `QuoteObjectNameIfNeeded`.
QString QuoteQualifiedNameIfNeeded(const QString &text);

/// The name qualified with "main" when it has no schema; t gives main.t.
QString QualifyWithMainSchema(const QString &text);

/// The name without a "main" schema (case ignored); other schemas leave the text unchanged.
QString RemoveMainSchema(const QString &text);

/// The name, or "main" when it is empty.
QString SchemaNameOrMain(const QString &name);

/// Whether a column name carries a table part.
bool HasTableQualifier(const QString &text);

// --- Comparisons -------------------------------------------------------------------------------

/// Equal ignoring case, as written or once both are dequoted.
bool SameIdentifier(const QString &a, const QString &b);

/// Whether two (possibly qualified, differently quoted) names denote the same object.
bool SameObjectName(const QString &a, const QString &b, bool caseSensitive = false);
/// A text that is equal for two names exactly when SameObjectName (ignoring case) holds for
/// them: a key for looking many names up at once.
QString ObjectNameKey(const QString &name);

/// Whether two (possibly table-qualified) column names denote the same column, case ignored.
bool SameColumnName(const QString &a, const QString &b);

/// Whether any item is `SameIdentifier` to the name.
bool ListContainsIdentifier(const QStringList &list, const QString &name);

/// Whether any item is `SameColumnName` to the name.
bool ListContainsColumnName(const QStringList &list, const QString &name);

/// Sort comparison of two names: dequoted, then compared ignoring case (negative, 0, positive).
int CompareDequotedNames(const QString &a, const QString &b);

// --- Name lists --------------------------------------------------------------------------------

/// Reads one trimmed, dequoted item of a delimited list from the 1-based position (delimiters
/// inside double quotes or brackets do not count) and moves the position past the delimiter.
QString ExtractListItem(const QString &text, int &position, QChar delimiter);

/// Every item of a delimited list, in order; callers use ';' and ','.
QStringList SplitIdentifierList(const QString &text, QChar delimiter);

/// Replaces every item in place with `QuoteIdentifier` of it.
void QuoteIdentifierList(QStringList &list);

/// Replaces every item in place with `QuoteIdentifierIfNeeded` of it.
void QuoteIdentifierListIfNeeded(QStringList &list);

/// Replaces every item in place with `DequoteIdentifier` of it.
void DequoteIdentifierList(QStringList &list);

/// The items quoted (always, or only where needed) and joined; the delimiter "," is followed by a blank.
QString JoinIdentifierList(const QStringList &list, bool alwaysQuote, const QString &delimiter);

} // namespace Tallowin
