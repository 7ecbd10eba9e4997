// Shared helpers of the repair and recover tests: a log that records what an engine says and
// shows it as the window would, and comparisons of a rebuilt file with its source.
#pragma once

#include "support/DamagedDatabases.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace Tallowin::Test {

/// Records every log line of a run; StopWhen (when set) answers Continue = false for the lines
/// it picks.
struct TRunLog
{
    /// The lines as the engine sent them.
    QStringList Lines;
    /// The lines as the window shows them: "\b" and a pending " " replace the last line.
    QStringList Shown;
    std::function<bool(const QString &text)> StopWhen;

    void Add(const QString &text, bool &continueRunning)
    {
        Lines.append(text);
        const bool replaces = text.startsWith(u'\b') || (!Shown.isEmpty() && Shown.last() == QLatin1String(" "));
        const QString shown = text.startsWith(u'\b') ? text.mid(1) : text;
        if (replaces && !Shown.isEmpty())
            Shown.last() = shown;
        else
            Shown.append(shown);
        if (StopWhen && StopWhen(text))
            continueRunning = false;
    }

    auto Handler()
    {
        return [this](const QString &text, bool &continueRunning) { Add(text, continueRunning); };
    }

    /// The lines that begin with prefix.
    QStringList Starting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : Lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }
};

/// Fails the test unless every expected line comes in lines, in this order (others may be between).
inline void VerifyInOrder(const QStringList &lines, const QStringList &expected)
{
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        QVERIFY2(
            found >= 0,
            qPrintable(QStringLiteral("missing in order: [%1]\nlog:\n%2").arg(line, lines.join(QLatin1Char('\n')))));
        at = found + 1;
    }
}

/// SQL that inserts count rows into table, columns computed from i (1 to count).
inline QString NumberRows(const QString &table, int count, const QString &columns)
{
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
                          " insert into %1 select %3 from n;")
        .arg(table)
        .arg(count)
        .arg(columns);
}

/// An empty file of that name (a journal beside a database, say).
inline void CreateEmptyFile(const QString &fileName)
{
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(fileName));
}

/// The last lines of an in-place run whose swap was refused: rebuilt is "repaired" or "recovered".
inline QStringList SwapRefusedLines(const QString &temporary, const QString &rebuilt)
{
    return {QStringLiteral("Renaming source database \"x.db\" to \"x.db.bak\""),
            QStringLiteral("Error renaming source database."), QStringLiteral("The source database might be locked."),
            QStringLiteral("The %1 database has been saved to ").arg(rebuilt) + temporary};
}

/// A database file made by setupSQL on a plain connection (no defensive mode).
inline void MakeFile(const QString &fileName, const QString &setupSQL)
{
    TTestSQLiteConnection connection(fileName);
    const QString error = connection.Exec(setupSQL);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

/// The first column of the first row of sql on fileName, with otherFile attached as "src" when given.
inline QString Value(const QString &fileName, const QString &sql, const QString &otherFile = QString(),
                     TSQLite3Driver &driver = Driver(), const QByteArray &key = QByteArray())
{
    auto db = MakeDatabase(fileName, driver);
    if (!key.isEmpty())
        db->SetEncryptionKeys(QStringLiteral("main"), key);
    db->SetConnected(true);
    if (!otherFile.isEmpty())
        db->Attach(otherFile, QStringLiteral("src"), key);
    return db->GetStringValue(sql);
}

/// Rows of query (naming tables as main.X and src.X) found on one side only, both ways.
inline int Difference(const QString &rebuilt, const QString &source, const QString &mainQuery, const QString &srcQuery)
{
    const QString count = Value(rebuilt,
                                QStringLiteral("select (select count(*) from (%1 except %2)) + "
                                               "(select count(*) from (%2 except %1))")
                                    .arg(mainQuery, srcQuery),
                                source);
    return count.toInt();
}

/// Whole tables compared both ways.
inline int TableDifference(const QString &rebuilt, const QString &source, const QString &table,
                           const QString &columns = QStringLiteral("*"))
{
    return Difference(rebuilt, source, QStringLiteral("select %1 from main.%2").arg(columns, table),
                      QStringLiteral("select %1 from src.%2").arg(columns, table));
}

/// A temporary folder with the source x.db, made by setupSQL, and the name of a destination y.db.
struct TRebuildFiles
{
    explicit TRebuildFiles(const QString &setupSQL) { MakeFile(Source, setupSQL); }

    QTemporaryDir Dir;
    QString Source = Dir.filePath(QStringLiteral("x.db"));
    QString Dest = Dir.filePath(QStringLiteral("y.db"));
};

inline QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace Tallowin::Test
