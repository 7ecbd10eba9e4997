// Guesses about a delimited text before it is imported: its delimiter, whether the first row
// holds field names, and its decimal separator. Each guess runs the import's own parsers over a
// bounded sample, so it agrees with how the import will read the text.
#pragma once

#include "foundation/TEncoding.h"

#include <QChar>
#include <QString>

#include <optional>

class QIODevice;

namespace Tallowin {

/// Bytes read for the delimiter guess and for the other two.
constexpr qint64 DelimiterSampleSize = 200000;
constexpr qint64 DetectionSampleSize = 1000000;

/// The delimiter whose records have the largest smallest value count over up to 256 records of
/// the first 200,000 bytes: ",", ";" and TAB first, then the listed punctuation characters that
/// occur, in code order; ties keep the earlier one. Character 0 when no candidate qualifies or no
/// encoding is given. Reads from the stream's position and leaves it after the sample.
QChar DetectDelimiter(QIODevice &stream, const std::optional<TEncoding> &encoding);
/// The same for a file; character 0 for a missing file. Open errors propagate.
QChar DetectFileDelimiter(const QString &fileName, const std::optional<TEncoding> &encoding);

/// Whether the first record looks like field names: none of its values reads as a number or a
/// date in the system's format, or starts with a digit. False without an encoding or for a
/// delimiter other than TAB, "," and ";"; true when the test fails with an error.
bool DetectFieldNamesOnFirstRow(QIODevice &stream, const std::optional<TEncoding> &encoding, QChar delimiter);
bool DetectFileFieldNamesOnFirstRow(const QString &fileName, const std::optional<TEncoding> &encoding, QChar delimiter);

/// "." when more values of the first 256 records read as point-decimal numbers than as
/// comma-decimal ones, else ",". Delimiter "," gives "." without reading. Without an encoding
/// nothing is read and the votes are even (",").
QChar DetectDecimalSeparator(QIODevice &stream, const std::optional<TEncoding> &encoding, QChar delimiter,
                             bool hasFieldNames);
/// Character 0 for a missing file or a missing encoding (delimiter "," still gives ".").
QChar DetectFileDecimalSeparator(const QString &fileName, const std::optional<TEncoding> &encoding, QChar delimiter,
                                 bool hasFieldNames);

} // namespace Tallowin
