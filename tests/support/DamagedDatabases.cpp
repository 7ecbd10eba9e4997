/*
 * Finds out where objects lie in a SQLite file and then damages the file in controlled ways. Page
 * numbers and the page size come from SQL run on a short-lived connection, while cutting and
 * zeroing work on the raw bytes through QFile. Stale index entries are made with SQL alone, by
 * hiding the index's schema row during a change. The functions that damage a file return an error
 * text, empty on success; the page queries return an empty list when the SQL cannot be prepared.
 */
#include "DamagedDatabases.h"

#include "TTestSQLite.h"

#include <QByteArray>
#include <QFile>

namespace Tallowin::Test {

namespace {

constexpr int SQLiteRow = 100;

/// The first column of every row of a query, as integers.
QList<qint64> Integers(const TTestSQLiteConnection &connection, const QString &sql)
{
    const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
    QList<qint64> values;
    sqlite3_stmt *stmt = nullptr;
    // SQL without a statement, such as a lone comment, compiles without error but leaves the
    // pointer null, hence the second test.
    if (lib.FPrepareV2(connection.Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != 0 || stmt == nullptr)
        return values;
    // Any result other than a row ends the loop, an error included, so the rows read up to then
    // are returned.
    while (lib.FStep(stmt) == SQLiteRow)
        values.append(lib.FColumnInt64(stmt, 0));
    lib.FFinalize(stmt);
    return values;
}

// Quotes text as an SQL string by doubling each quote inside it: O'Brien becomes 'O''Brien'.
QString Literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

QList<int> ObjectPages(const QString &fileName, const QString &objectName)
{
    TTestSQLiteConnection connection(fileName);
    QList<int> pages;
    for (const qint64 page :
         Integers(connection,
                  QStringLiteral("select pageno from dbstat where name = %1 order by pageno").arg(Literal(objectName))))
        pages.append(int(page));
    return pages;
}

QList<int> ObjectPagesOfType(const QString &fileName, const QString &objectName, const QString &pageType)
{
    TTestSQLiteConnection connection(fileName);
    QList<int> pages;
    // Both values go in through one arg() call, so a "%2" inside the object name is not taken for
    // a placeholder.
    for (const qint64 page : Integers(connection, QStringLiteral("select pageno from dbstat where name = %1 and "
                                                                 "pagetype = %2 order by path")
                                                      .arg(Literal(objectName), Literal(pageType))))
        pages.append(int(page));
    return pages;
}

namespace {

qint64 PageSize(const QString &fileName)
{
    TTestSQLiteConnection connection(fileName);
    const QList<qint64> size = Integers(connection, QStringLiteral("pragma page_size"));
    // A size of 0 stands for "unknown"; both callers refuse to touch the file then.
    return size.isEmpty() ? 0 : size.first();
}

} // namespace

// With 4096-byte pages, keeping 3 pages cuts the file to 12288 bytes. At least one page has to
// stay.
QString TruncateToPages(const QString &fileName, int pages)
{
    const qint64 pageSize = PageSize(fileName);
    QFile file(fileName);
    if (pageSize <= 0 || pages < 1 || !file.resize(pages * pageSize))
        return QStringLiteral("Could not cut %1 after page %2: %3").arg(fileName).arg(pages).arg(file.errorString());
    return {};
}

QString ZeroPage(const QString &fileName, int page)
{
    const qint64 pageSize = PageSize(fileName);
    if (pageSize <= 0 || page < 1)
        return QStringLiteral("No page %1 in %2").arg(page).arg(fileName);
    QFile file(fileName);
    // Pages count from 1, so page 3 of 4096 bytes starts at byte 8192. ReadWrite matters: opening
    // with WriteOnly alone would empty the file first.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize) ||
        file.write(QByteArray(pageSize, '\0')) != pageSize)
        return file.errorString();
    return {};
}

// Deleting only the schema row leaves the index's pages in place. The change then runs without
// knowing of the index, and the restored row points to the same root page with the old entries. An
// error stops the sequence and leaves the file as the steps so far made it.
QString ChangeBehindIndex(const QString &fileName, const QString &indexName, const QString &changeSQL)
{
    // Each step on a connection of its own, so that each one reads the schema as the last left it.
    const QStringList steps = {
        QStringLiteral("create table hidden_index as select * from sqlite_master where name = %1;"
                       "pragma writable_schema = on; delete from sqlite_master where name = %1;")
            .arg(Literal(indexName)),
        changeSQL, QStringLiteral("pragma writable_schema = on; insert into sqlite_master select * from hidden_index;"),
        QStringLiteral("drop table hidden_index;")};
    for (const QString &step : steps) {
        TTestSQLiteConnection connection(fileName);
        const QString error = connection.Exec(step);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace Tallowin::Test
