// Text in the system's "ANSI code page", which is Windows-1252 here: the encoding of the
// files that older tools and spreadsheets read without being told one.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tallowin {

/// The text in Windows-1252. A character outside the code page becomes "?", except the
/// Greek small mu, written as the micro sign (0xB5) as the platform's best fit does.
QByteArray ToAnsiCodePage(const QString &text);

} // namespace Tallowin
