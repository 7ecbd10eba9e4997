// The lines of a repair or recover log as the window shows them: progress lines that replace the
// line before them, and a placeholder line that the next text takes the place of.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The log of one maintenance window. A text starting with "\b", or any text while the last line
/// is a single blank (a placeholder), replaces the last line, without its "\b"; every other text
/// is appended, and into an empty log every text is. A plain value; main thread.
class TMaintenanceLog
{
public:
    /// What Add did with a text.
    enum class TChange { Appended, Replaced };

    const QStringList &Lines() const { return FLines; }
    qsizetype Count() const { return FLines.size(); }
    bool IsEmpty() const { return FLines.isEmpty(); }
    /// The lines joined by line feeds.
    QString Text() const;

    /// Appends the text or replaces the last line with it, as the class comment says.
    TChange Add(const QString &text);
    void Clear() { FLines.clear(); }

private:
    QStringList FLines;
};

} // namespace Tallowin
