/*
 * Supplies texts for engine result codes and locates an error inside a statement.
 * Utf8OffsetToCharIndex turns the engine's byte offset into a 1-based position, which
 * TokenLengthAt and FormatErrorPosition take. Position 0 means no position, and both answer it
 * with an empty result. The only shared state is the constant table of texts.
 */
#include "SQLiteErrors.h"

#include <QByteArray>
#include <QHash>

namespace Tallowin {

namespace {

const QHash<int, QString> &ErrorTexts()
{
    // Built on the first call and constant afterwards. Keys from 256 up are extended codes whose
    // low byte is the primary code: 2067 is 8 * 256 + 19, a kind of constraint violation.
    static const QHash<int, QString> texts = {
        {0, QString()},
        {1, QStringLiteral("SQL error or missing database")},
        {2, QStringLiteral("An internal logic error in SQLite")},
        {3, QStringLiteral("Access permission denied")},
        {4, QStringLiteral("Callback routine requested an abort")},
        {5, QStringLiteral("The database file is locked")},
        {6, QStringLiteral("A table in the database is locked")},
        {7, QStringLiteral("A malloc() failed")},
        {8, QStringLiteral("Attempt to write a readonly database")},
        {9, QStringLiteral("Operation terminated by sqlite_interrupt()")},
        {10, QStringLiteral("Some kind of disk I/O error occurred")},
        {11, QStringLiteral("The database disk image is malformed")},
        {12, QStringLiteral("Table or record not found")},
        {13, QStringLiteral("Insertion failed because database is full")},
        {14, QStringLiteral("Unable to open the database file")},
        {15, QStringLiteral("Database lock protocol error")},
        {16, QStringLiteral("Database is empty")},
        {17, QStringLiteral("The database schema changed")},
        {18, QStringLiteral("String or BLOB exceeds size limit")},
        {19, QStringLiteral("Abort due to constraint violation")},
        {20, QStringLiteral("Data type mismatch")},
        {21, QStringLiteral("Library used incorrectly")},
        {22, QStringLiteral("Uses OS features not supported on host")},
        {23, QStringLiteral("Authorization denied")},
        {24, QStringLiteral("Auxiliary database format error")},
        {25, QStringLiteral("Second parameter to sqlite3_bind out of range")},
        {26, QStringLiteral("File is encrypted or not a database")},
        {261, QStringLiteral("Another connection is recovering the database")},
        {264, QStringLiteral("The database needs recovery and cannot be opened for writing")},
        {267, QStringLiteral("The content of a virtual table is malformed")},
        {275, QStringLiteral("A CHECK constraint was violated")},
        {283, QStringLiteral("The write-ahead log was recovered")},
        {517, QStringLiteral("The database was changed by another connection since this one read it")},
        {526, QStringLiteral("That path is a directory, not a database file")},
        {539, QStringLiteral("The database was rolled back after a crash")},
        {773, QStringLiteral("Timed out waiting for another connection to release the database")},
        {779, QStringLiteral("An index does not match the table it covers")},
        {782, QStringLiteral("The full path of the database file could not be worked out")},
        {787, QStringLiteral("A FOREIGN KEY constraint was violated")},
        {1032, QStringLiteral("The database file was moved or deleted after it was opened")},
        {1299, QStringLiteral("A NOT NULL constraint was violated")},
        {1544, QStringLiteral("The directory holding the database cannot be written to")},
        {1555, QStringLiteral("A PRIMARY KEY constraint was violated")},
        {1811, QStringLiteral("A trigger raised an error")},
        {2067, QStringLiteral("A UNIQUE constraint was violated")},
        {2579, QStringLiteral("A row with that rowid already exists")},
        {3091, QStringLiteral("A value does not fit the column type of a STRICT table")},
    };
    return texts;
}

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    // The last range takes in both halves of a surrogate pair, so a name run is not cut inside
    // one.
    return u == u'$' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           u >= 0x20AC;
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString SQLiteErrorText(int code)
{
    const auto &texts = ErrorTexts();
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return it.value();
    // A code below 256 has no primary code to fall back on. Stopping here also ends the recursion
    // below, whose masked argument is always under 256.
    if (code < 256)
        return QStringLiteral("Unknown error, code %1").arg(code);
    // The low byte is the primary code: 1043 is not listed, 1043 & 0xFF is 19, and the constraint
    // text is returned.
    return SQLiteErrorText(code & 0xFF);
}

int Utf8OffsetToCharIndex(const QString &sql, int byteOffset)
{
    if (byteOffset < 0 || sql.isEmpty())
        return 0;
    const QByteArray utf8 = sql.toUtf8();
    // An offset equal to the byte length passes and gives the index just past the last character,
    // which the position routines treat as outside the text.
    if (utf8.size() < byteOffset)
        return 0;
    // Decoding only the bytes before the offset counts them in UTF-16 units. In "é=?" the offset 3
    // covers two units, so the result is 3, the question mark.
    return int(QString::fromUtf8(utf8.constData(), byteOffset).size()) + 1;
}

int TokenLengthAt(const QString &sql, int position)
{
    if (position < 1 || position > sql.size())
        return 0;
    const qsizetype start = position - 1;
    const QChar first = sql.at(start);
    QChar closing;
    switch (first.unicode()) {
    case u'"':
    case u'\'':
    case u'`':
        closing = first;
        break;
    case u'[':
        closing = QLatin1Char(']');
        break;
    default:
        break;
    }
    if (!closing.isNull()) {
        // The search starts after the opening quote, since for most quotes the closing character
        // is the same. A token left open extends to the end of the text.
        const qsizetype end = sql.indexOf(closing, start + 1);
        return int(end < 0 ? sql.size() - start : end - start + 1);
    }
    if (IsNameChar(first)) {
        qsizetype end = start;
        // A dot continues a run but cannot start one, so main.t1 has length 7 while a position on
        // the dot itself gives 1.
        while (end < sql.size() && (IsNameChar(sql.at(end)) || sql.at(end) == QLatin1Char('.')))
            ++end;
        return int(end - start);
    }
    return 1;
}

QString FormatErrorPosition(const QString &sql, int position)
{
    if (position < 1 || position > sql.size())
        return QString();
    const qsizetype pos = position - 1;

    qsizetype lineStart = pos;
    while (lineStart > 0 && !IsLineBreak(sql.at(lineStart - 1)))
        --lineStart;
    // lineEnd is the index of the last character of the line, not one past it, hence the + 1 in
    // the lengths below.
    qsizetype lineEnd = pos;
    while (lineEnd + 1 < sql.size() && !IsLineBreak(sql.at(lineEnd + 1)))
        ++lineEnd;

    int line = 1;
    for (qsizetype i = 0; i < lineStart; ++i) {
        if (sql.at(i) == QLatin1Char('\n'))
            ++line;
        else if (sql.at(i) == QLatin1Char('\r') && (i + 1 >= lineStart || sql.at(i + 1) != QLatin1Char('\n')))
            ++line;
    }
    const qsizetype column = pos - lineStart + 1;

    qsizetype from = lineStart;
    QString prefix;
    // Keeps at most 16 characters before the error, then moves forward to the start of the next
    // word. If no blank lies in between, the excerpt begins at the error itself.
    if (pos - lineStart > 16) {
        from = pos - 16;
        while (from < pos && !IsBlank(sql.at(from)))
            ++from;
        while (from < pos && IsBlank(sql.at(from)))
            ++from;
        prefix = QStringLiteral("...");
    }

    qsizetype to = lineEnd;
    QString suffix;
    // Limits the excerpt to 40 characters. As from is at most 16 before pos, the error is always
    // inside the window.
    if (lineEnd - from + 1 > 40) {
        to = from + 39;
        // Looks back for a blank to cut at, but not past the error. Without one the cut falls at
        // exactly 40 characters, even inside a word.
        while (to > pos && !IsBlank(sql.at(to)))
            --to;
        if (to > pos && IsBlank(sql.at(to)))
            to = to - 1;
        else
            to = from + 39;
        suffix = QStringLiteral("...");
    }

    QString excerpt = sql.mid(from, to - from + 1);
    qsizetype first = 0;
    qsizetype last = excerpt.size();
    while (first < last && IsBlankOrControl(excerpt.at(first)))
        ++first;
    while (last > first && IsBlankOrControl(excerpt.at(last - 1)))
        --last;
    excerpt = excerpt.mid(first, last - first);
    // Keeps the excerpt on one line. A line break can be left in it only when the position is on
    // that break.
    for (QChar &c : excerpt) {
        if (c == QLatin1Char('\t') || IsLineBreak(c))
            c = QLatin1Char(' ');
    }

    QString result = QStringLiteral("Error at line %1, column %2 of the statement:").arg(line).arg(column);
    // An excerpt of nothing but blanks is dropped, leaving the line and column alone.
    if (!excerpt.isEmpty())
        result += QStringLiteral("\r\n    ") + prefix + excerpt + suffix;
    return result;
}

} // namespace Tallowin
