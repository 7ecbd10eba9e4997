/*
 * Holds independent helpers for file names, text search, typed cell values and SQL scripts. The
 * recent list relies on SameFileName, which compares resolved paths. FileHasBeginStatement splits
 * a script into statements and asks the SQL parser about each until one is a BEGIN, reading big
 * files piece by piece to limit how much is decoded at once.
 */
#include "shell/ToolRoutines.h"

#include "foundation/ECustomException.h"
#include "foundation/TAppFolders.h"
#include "foundation/TEncoding.h"
#include "foundation/TallowinFolders.h"
#include "sql/SplitSQLScript.h"
#include "sql/TSQLiteParser.h"
#include "values/SQLBlobLiterals.h"
#include "values/TFormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tallowin {

namespace {

constexpr int MaxRecentEntries = 10;

QString ComparableFileName(const QString &fileName)
{
    if (fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has no canonical path, so its cleaned absolute path stands in.
    // Entries for deleted files can thus still be compared and removed.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsWhitespaceChar(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

bool IsBeginStatement(const QString &statement)
{
    if (statement.trimmed().isEmpty())
        return false;
    const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(statement);
    return parser && parser->GetSQLCommand() == TSQLCommand::scBegin;
}

// Whether the statement ended with its terminator (the text after the last one is not).
bool IsTerminated(const QString &statement)
{
    return statement.trimmed().endsWith(u';');
}

} // namespace

QString ShippedDataFileName(const QString &relative)
{
    const QString common = QDir(GetCommonDataFolder()).filePath(relative);
    if (QFileInfo::exists(common))
        return common;
    return QDir(GetProgramFolder()).filePath(relative);
}

bool SameFileName(const QString &a, const QString &b)
{
    return ComparableFileName(a) == ComparableFileName(b);
}

void AddToRecentList(const QString &fileName, QStringList &list)
{
    if (fileName.isEmpty())
        return;
    // Removing before prepending moves a reopened file to the top instead of listing it twice, and
    // lets the trim below drop the oldest entries.
    list.removeIf([&fileName](const QString &entry) { return SameFileName(entry, fileName); });
    list.prepend(fileName);
    while (list.size() > MaxRecentEntries)
        list.removeLast();
}

// Tries each start position in turn, with t walking text and f walking toFind. For example,
// finding "a b" in "a  b" with start 1 and mapPosition 3 matches "a", skips one blank in toFind
// and two in text, then matches "b" at index 3. The result is Start 1, End 4 and Mapped 4.
TWhitespaceMatch FindTextIgnoringWhitespace(const QString &text, const QString &toFind, int start, int mapPosition)
{
    TWhitespaceMatch result;
    int first = 0;
    while (first < toFind.size() && IsWhitespaceChar(toFind[first]))
        ++first;
    if (text.isEmpty() || first >= toFind.size())
        return result;
    for (int from = std::max(start, 1) - 1; from < text.size(); ++from) {
        if (text[from] != toFind[first])
            continue;
        int t = from;
        int f = first;
        int mapped = 0;
        bool matched = true;
        while (f < toFind.size()) {
            if (IsWhitespaceChar(toFind[f])) {
                while (f < toFind.size() && IsWhitespaceChar(toFind[f]))
                    ++f;
                while (t < text.size() && IsWhitespaceChar(text[t]))
                    ++t;
                continue;
            }
            if (t >= text.size() || text[t] != toFind[f]) {
                matched = false;
                break;
            }
            // Reached for non-whitespace characters only, so a mapPosition on whitespace leaves
            // mapped at 0.
            if (f + 1 == mapPosition)
                mapped = t + 1;
            ++t;
            ++f;
        }
        if (!matched)
            continue;
        // The match ends on its last non-whitespace character.
        int end = t;
        // Trailing whitespace in toFind also consumes whitespace in text. Finding "a " in "a  b"
        // leaves t at 3, and this loop brings End back to 1.
        while (end > from && IsWhitespaceChar(text[end - 1]))
            --end;
        result.Found = true;
        result.Start = from + 1;
        result.End = end;
        result.Mapped = mapped;
        return result;
    }
    return result;
}

bool HasLeadingZero(const QString &text)
{
    return text.size() >= 2 && text[0] == u'0' && text[1] != UserFormatSettings().DecimalSeparator;
}

// The order of the tests decides the type. Quotes come first, so '12' stays text while 12 becomes
// a number. The leading-zero test must precede the integer conversions, or 007 would turn into 7;
// a lone 0 is too short for it and becomes an integer.
QVariant TextToCellValue(const QString &text)
{
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'')
        return text.mid(1, text.size() - 2);
    if (IsBlobLiteral(text))
        return SQLLiteralToBytes(text);
    if (HasLeadingZero(text))
        return text;
    bool ok = false;
    if (const int value = text.toInt(&ok); ok)
        return value;
    // Reached when the number does not fit 32 bits, as with 3000000000.
    if (const qlonglong value = text.toLongLong(&ok); ok)
        return value;
    const TFormatSettings format = UserFormatSettings();
    QString invariant = text;
    if (format.DecimalSeparator != u'.') {
        // With a comma as separator, 1,5 is rewritten to 1.5 and becomes a real, while a typed 1.5
        // is not in the user's notation and stays text.
        if (invariant.contains(u'.'))
            return text;
        invariant.replace(format.DecimalSeparator, u'.');
    }
    if (const double value = invariant.toDouble(&ok); ok && !invariant.trimmed().isEmpty())
        return value;
    return text;
}

bool FileHasBeginStatement(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // Peeking leaves the read position at the start, so the skip below passes over just the mark,
    // or nothing when there is none.
    const QByteArray head = file.peek(4);
    TEncoding encoding = TEncoding::Ansi();
    qsizetype markLength = 0;
    if (!TEncoding::FromByteOrderMark(head, encoding, markLength)) {
        encoding = TEncoding::Ansi();
        markLength = 0;
    }
    file.skip(markLength);

    if (file.size() < BeginStatementWholeFileLimit) {
        const QStringList statements = SplitSQLScript(encoding.Decode(file.readAll()));
        for (const QString &statement : statements) {
            if (IsTerminated(statement) && IsBeginStatement(statement))
                return true;
        }
        return false;
    }

    // Large files: each piece joins the unfinished text before it; complete statements are
    // tested as they come and the last one waits for the next piece.
    QString unfinished;
    // Bytes read but not yet decoded. A piece can end inside a multi-byte character, whose first
    // bytes wait here for the rest.
    QByteArray pending;
    while (!file.atEnd()) {
        pending += file.read(BeginStatementPieceLength);
        qsizetype covered = 0;
        unfinished += encoding.DecodeWhole(pending, covered);
        pending.remove(0, covered);
        QStringList statements = SplitSQLScript(unfinished);
        if (statements.isEmpty())
            continue;
        // The last statement may continue in the next piece: "BEG" at the end of one and "IN;" at
        // the start of the next are recognised only once joined.
        unfinished = statements.takeLast();
        for (const QString &statement : statements) {
            if (IsBeginStatement(statement))
                return true;
        }
    }
    // At the end of the file nothing more can follow, so the leftover bytes are decoded and the
    // held-back statement is tested as it stands.
    unfinished += encoding.Decode(pending);
    return IsBeginStatement(unfinished);
}

} // namespace Tallowin
