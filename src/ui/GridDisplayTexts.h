// The texts a data grid shows for a cell and its hint: the length cut of long values, link
// detection, hint wrapping and how long a hint stays.
#pragma once

#include <QString>

namespace Tallowin {

/// The text of a NULL with ShowNullValues on, and of a binary value.
inline constexpr const char *NullCellText = "(null)";
inline constexpr const char *BlobCellLabel = "(blob)";

/// The text cut to limit characters followed by "(...)" when it is longer than a positive
/// limit and no blank, CR or LF lies within the limit; otherwise the text itself.
QString CutDisplayText(const QString &text, int limit);

/// Whether the text may hold a link: it begins with two backslashes, or contains "://", "www.",
/// "mailto:", "callto:" or "notes:" (ignoring case).
bool LooksLikeLink(const QString &text);

/// The hint text wrapped: once a line holds 80 non-blank characters its last blank becomes a
/// CR LF; CR or LF in the text start a new line.
QString WrapHintText(const QString &text);

/// How long a hint of that text stays, in milliseconds: 100 ms a character, at least hidePause
/// and at most ten times it.
int HintDisplayTime(const QString &wrappedText, int hidePause);

/// The address a click on a link found in database text may open: http, https and mailto
/// addresses ("www." ones as http); empty for every other address (file:, UNC paths, callto:,
/// notes:, ...), which are never opened.
QString OpenableLinkAddress(const QString &text);

} // namespace Tallowin
