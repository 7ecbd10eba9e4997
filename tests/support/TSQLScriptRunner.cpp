/*
 * Parses SQL test scripts and runs them against a target, turning every mismatch into a line of
 * text. RunSQLScript passes its own failure list to ParseSQLScript, so malformed records are
 * reported ahead of the failures from running. A failing record does not stop the run; later
 * records work on whatever state the earlier ones left in the target.
 */
#include "TSQLScriptRunner.h"

#include <QFile>

#include <algorithm>
#include <exception>

namespace Tallowin::Test {

namespace {

// Puts rows on one line for a failure text: two rows become "1|one / 2|two", and an empty result
// stays visible as "(no rows)".
QString RowsText(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(u'|'));
    return lines.isEmpty() ? QStringLiteral("(no rows)") : lines.join(QStringLiteral(" / "));
}

} // namespace

QList<TSQLScriptRecord> ParseSQLScript(const QString &text, QStringList *problems)
{
    QList<TSQLScriptRecord> records;
    const QStringList lines = text.split(u'\n');
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            ++i;
            continue;
        }
        TSQLScriptRecord record;
        record.Line = static_cast<int>(i + 1);
        if (line == u"statement ok") {
            record.Kind = TSQLScriptRecord::TKind::StatementOk;
        } else if (line.startsWith(QStringLiteral("statement error"))) {
            record.Kind = TSQLScriptRecord::TKind::StatementError;
            // 15 is the length of "statement error": "statement error no such table: x" leaves "no
            // such table: x". A bare "statement error" leaves an empty text, which every message
            // contains.
            record.ExpectedError = line.mid(15).trimmed();
        } else if (line == u"query" || line == u"query rowsort") {
            record.Kind = TSQLScriptRecord::TKind::Query;
            record.RowSort = line.endsWith(QStringLiteral("rowsort"));
        } else {
            if (problems != nullptr)
                problems->append(QStringLiteral("line %1: unknown record \"%2\"").arg(record.Line).arg(line));
            // Skips the rest of the block up to a blank line, so that its SQL lines are not each
            // reported as unknown records.
            while (i < lines.size() && !lines.at(i).trimmed().isEmpty())
                ++i;
            continue;
        }
        ++i;
        QStringList sql;
        // SQL lines keep their indentation. A blank line ends the record, so SQL in a script
        // cannot contain one, while a line starting with "#" in here is part of the SQL and not a
        // comment.
        while (i < lines.size() && !lines.at(i).trimmed().isEmpty() && lines.at(i).trimmed() != u"----")
            sql.append(lines.at(i++));
        record.SQL = sql.join(u'\n');
        if (i < lines.size() && lines.at(i).trimmed() == u"----") {
            ++i;
            // Rows are trimmed as a whole, then split: "1|" gives two values, the second empty. A
            // query with nothing under "----", or without it, expects no rows.
            while (i < lines.size() && !lines.at(i).trimmed().isEmpty())
                record.ExpectedRows.append(lines.at(i++).trimmed().split(u'|'));
        }
        // Unlike an unknown record, this one is still added to the result.
        if (record.SQL.trimmed().isEmpty() && problems != nullptr)
            problems->append(QStringLiteral("line %1: record without SQL").arg(record.Line));
        records.append(record);
    }
    return records;
}

QStringList RunSQLScript(const QString &text, ISQLScriptTarget &target)
{
    QStringList failures;
    const QList<TSQLScriptRecord> records = ParseSQLScript(text, &failures);
    for (const TSQLScriptRecord &record : records) {
        const QString where = QStringLiteral("line %1: ").arg(record.Line);
        try {
            switch (record.Kind) {
            case TSQLScriptRecord::TKind::StatementOk:
                target.Execute(record.SQL);
                break;
            case TSQLScriptRecord::TKind::StatementError:
                target.Execute(record.SQL);
                // Reached only when Execute returned normally; the expected exception jumps to the
                // catch below.
                failures.append(where + QStringLiteral("expected an error, the statement succeeded"));
                break;
            case TSQLScriptRecord::TKind::Query: {
                QList<QStringList> rows = target.Query(record.SQL);
                QList<QStringList> expected = record.ExpectedRows;
                if (record.RowSort) {
                    // Both sides are sorted by the same text order ("10" before "9"), so only the
                    // order of rows is ignored; duplicate rows still count.
                    std::sort(rows.begin(), rows.end());
                    std::sort(expected.begin(), expected.end());
                }
                // Values are compared as exact text, so "1" and "1.0" differ.
                if (rows != expected)
                    failures.append(where +
                                    QStringLiteral("expected %1, got %2").arg(RowsText(expected), RowsText(rows)));
                break;
            }
            }
        } catch (const std::exception &error) {
            // One handler serves all kinds: an exception is a failure for "statement ok" and
            // "query", and for "statement error" only when the expected text is not in the
            // message. The match is case-sensitive and may be anywhere in it.
            const QString message = QString::fromUtf8(error.what());
            if (record.Kind != TSQLScriptRecord::TKind::StatementError)
                failures.append(where + QStringLiteral("unexpected error: ") + message);
            else if (!message.contains(record.ExpectedError))
                failures.append(
                    where +
                    QStringLiteral("expected an error containing \"%1\", got: %2").arg(record.ExpectedError, message));
        }
    }
    return failures;
}

QStringList RunSQLScriptFile(const QString &path, ISQLScriptTarget &target)
{
    QFile file(path);
    // An unreadable file must not look like an empty script, which would pass with no failures.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read %1").arg(path)};
    return RunSQLScript(QString::fromUtf8(file.readAll()), target);
}

} // namespace Tallowin::Test
