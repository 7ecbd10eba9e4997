// Small routines of the product: the recent-files rule, a search that lets runs of whitespace
// match each other, the reading of a typed cell value, and whether an SQL file manages its own
// transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Tallowin {

/// Puts fileName at the top of list, removing an entry of the same file (canonical paths
/// compared exactly, so names that differ in letter case are two files) and keeping at most
/// ten entries. An empty name changes nothing.
void AddToRecentList(const QString &fileName, QStringList &list);

/// A file the program ships (relative to a data folder, "Data/..."): in the common data folder
/// when it exists there, else in the program folder.
QString ShippedDataFileName(const QString &relative);

/// Whether two names are the same file: canonical paths compared exactly (":memory:" only
/// equals itself).
bool SameFileName(const QString &a, const QString &b);

/// The result of FindTextIgnoringWhitespace; positions count characters from 1.
struct TWhitespaceMatch
{
    bool Found = false;
    int Start = 0;
    /// The last matched character.
    int End = 0;
    /// Where the character at the mapped position of the text to find lies in the searched
    /// text; 0 when that position fell on whitespace or outside the match.
    int Mapped = 0;
};

/// Finds toFind in text from start on (1 when smaller). Characters must be equal (case counts);
/// a run of whitespace (tab, line feed, carriage return, blank) in toFind matches any run,
/// also an empty one, in text. Leading whitespace of toFind is skipped; nothing left, or an
/// empty text, finds nothing.
TWhitespaceMatch FindTextIgnoringWhitespace(const QString &text, const QString &toFind, int start, int mapPosition);

/// At least two characters, the first "0", the second not the user's decimal separator.
bool HasLeadingZero(const QString &text);

/// A typed cell value: NULL (any case) gives null; 'text' the text inside; x'hex' its bytes;
/// a text with a leading zero stays text; then a 32-bit integer, a 64-bit integer, a real in
/// the user's notation; anything else is text.
QVariant TextToCellValue(const QString &text);

/// Files of at least this size are read in pieces.
constexpr qint64 BeginStatementWholeFileLimit = 10485760;
/// The characters of one piece of a large file.
constexpr qsizetype BeginStatementPieceLength = 262144;

/// Whether the SQL file holds a BEGIN statement among its complete statements; a last
/// statement without its terminator counts only in a file read in pieces. A byte-order mark
/// decides the encoding, else Windows-1252. Raises ECustomException when the file cannot be
/// opened.
bool FileHasBeginStatement(const QString &fileName);

} // namespace Tallowin
