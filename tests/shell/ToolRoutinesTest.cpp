// The product's small routines: typed cell values, the whitespace-tolerant search, the recent
// list and the BEGIN test of SQL files, with the file dialogs' filter.

#include "shell/ToolRoutines.h"

#include "shell/TFileAssociation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

// Each slot ending in _data fills a table, and QtTest calls the slot of the same name once for
// every row.
class ToolRoutinesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TypedTextsBecomeCellValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // Both spellings of null give an invalid QVariant, not a text.
        QTest::newRow("null in lower case") << "null" << QVariant();
        QTest::newRow("NULL") << "NULL" << QVariant();
        QTest::newRow("quoted") << "'abc'" << QVariant(QStringLiteral("abc"));
        // Only the outer quotes are taken off. A doubled quote inside is not reduced to one.
        QTest::newRow("inner quotes stay") << "'it''s'" << QVariant(QStringLiteral("it''s"));
        // The length is given because the first byte is zero, and a plain C string would end
        // there.
        QTest::newRow("blob") << "x'00FF'" << QVariant(QByteArray("\x00\xFF", 2));
        // Stays a text, since turning it into the number 7 would lose the zeros.
        QTest::newRow("leading zero") << "007" << QVariant(QStringLiteral("007"));
        QTest::newRow("real") << "0.5" << QVariant(0.5);
        QTest::newRow("integer") << "12" << QVariant(12);
        // Too large for a 32-bit int, whose limit is 2147483647, so the wider type is expected,
        // while 12 stays an int.
        QTest::newRow("64-bit") << "9999999999" << QVariant(qlonglong(9999999999LL));
        QTest::newRow("text") << "abc" << QVariant(QStringLiteral("abc"));
        // A single quote cannot both open and close a text, so it is kept as typed.
        QTest::newRow("one quote") << "'" << QVariant(QStringLiteral("'"));
    }
    void TypedTextsBecomeCellValues()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const QVariant result = TextToCellValue(text);
        QCOMPARE(result.isNull(), value.isNull());
        // The type is compared on its own because QVariant treats numbers of different types as
        // equal: an int 12 equals a 64-bit 12.
        QCOMPARE(result.typeId(), value.typeId());
        QCOMPARE(result, value);
    }

    void LeadingZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("leading");
        // A zero counts as leading only with another digit after it, so "0" and "0.5" do not
        // qualify.
        QTest::newRow("007") << "007" << true;
        QTest::newRow("0.5") << "0.5" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("10") << "10" << false;
    }
    void LeadingZeros()
    {
        QFETCH(QString, text);
        QFETCH(bool, leading);
        QCOMPARE(HasLeadingZero(text), leading);
    }

    void FindsTextWhateverItsWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        // Positions count from 1. "map" is a position in the text sought, and "mapped" is where
        // that character lies in the searched text, or 0 if it has no counterpart.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("map");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("matchStart");
        QTest::addColumn<int>("matchEnd");
        QTest::addColumn<int>("mapped");
        const QString text = QStringLiteral("select 1; SELECT * FROM t");
        // The match runs from the S at 11 to the t at 25. Character 9 of the text sought is the
        // asterisk, which stands at 18 in the searched text.
        QTest::newRow("runs of whitespace") << text << "SELECT  *\nFROM t" << 11 << 9 << true << 11 << 25 << 18;
        QTest::newRow("mapped onto whitespace") << text << "SELECT  *\nFROM t" << 11 << 7 << true << 11 << 25 << 0;
        QTest::newRow("case counts") << "select * from t"
                                     << "SELECT  *\nFROM t" << 1 << 1 << false << 0 << 0 << 0;
        // The match starts at the F at 20, not at the whitespace before it.
        QTest::newRow("leading whitespace skipped") << text << "  \tFROM t" << 1 << 0 << true << 20 << 25 << 0;
        QTest::newRow("a start below one") << text << "select" << -3 << 1 << true << 1 << 6 << 1;
        // The only lower-case "select" begins at 1, so a search from 2 misses it. All positions
        // are 0 when nothing is found.
        QTest::newRow("after the only match") << text << "select" << 2 << 0 << false << 0 << 0 << 0;
        QTest::newRow("whitespace only") << text << " \r\n" << 1 << 0 << false << 0 << 0 << 0;
        QTest::newRow("empty text") << ""
                                    << "x" << 1 << 0 << false << 0 << 0 << 0;
        // Whitespace in the text sought may match no characters at all. The b is at 5 there and at
        // 3 in "a+b".
        QTest::newRow("whitespace matches none") << "a+b"
                                                 << "a + b" << 1 << 5 << true << 1 << 3 << 3;
    }
    void FindsTextWhateverItsWhitespace()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, start);
        QFETCH(int, map);
        QFETCH(bool, found);
        QFETCH(int, matchStart);
        QFETCH(int, matchEnd);
        QFETCH(int, mapped);
        const TWhitespaceMatch match = FindTextIgnoringWhitespace(text, find, start, map);
        QCOMPARE(match.Found, found);
        QCOMPARE(match.Start, matchStart);
        QCOMPARE(match.End, matchEnd);
        QCOMPARE(match.Mapped, mapped);
    }

    void TheRecentListKeepsTenNamesNewestFirst()
    {
        QStringList list;
        for (int i = 1; i <= 10; ++i)
            AddToRecentList(QStringLiteral("/data/%1.db").arg(i), list);
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first(), QStringLiteral("/data/10.db"));
        // A name in third place moves to the top.
        AddToRecentList(QStringLiteral("/data/8.db"), list);
        // The order was 10, 9, 8 before, so moving 8 up leaves the other two in their order and
        // adds no second entry.
        QCOMPARE(list.mid(0, 3), (QStringList{"/data/8.db", "/data/10.db", "/data/9.db"}));
        QCOMPARE(list.size(), 10);
        // An eleventh name drops the oldest.
        AddToRecentList(QStringLiteral("/data/11.db"), list);
        QCOMPARE(list.size(), 10);
        // Moving 8 did not touch the end of the list, so the first name added was still the
        // oldest.
        QVERIFY(!list.contains(QStringLiteral("/data/1.db")));
        // Names differing in case are two files; an empty name changes nothing.
        AddToRecentList(QStringLiteral("/data/11.DB"), list);
        QCOMPARE(list.mid(0, 2), (QStringList{"/data/11.DB", "/data/11.db"}));
        const QStringList before = list;
        AddToRecentList(QString(), list);
        QCOMPARE(list, before);
    }

    void ScriptsWithAndWithoutBegin_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("hasBegin");
        const qint64 oneMB = 1 << 20;
        // Half a megabyte above the limit, so that these rows fall on the other side of it from
        // the 1 MB ones.
        const qint64 large = BeginStatementWholeFileLimit + oneMB / 2;
        QTest::newRow("1 MB with BEGIN") << QByteArray("BEGIN;\n") << QByteArray("COMMIT;\n") << oneMB << true;
        QTest::newRow("1 MB without BEGIN") << QByteArray() << QByteArray("COMMIT;\n") << oneMB << false;
        // This row and the next differ in size alone: a final BEGIN without a semicolon counts
        // only in the large file.
        QTest::newRow("small, final BEGIN without semicolon") << QByteArray() << QByteArray("BEGIN") << oneMB << false;
        QTest::newRow("large, final BEGIN without semicolon") << QByteArray() << QByteArray("BEGIN") << large << true;
        QTest::newRow("large, BEGIN inside") << QByteArray("BEGIN TRANSACTION;\n") << QByteArray() << large << true;
        QTest::newRow("large without BEGIN") << QByteArray() << QByteArray("select 1;") << large << false;
        // The word stands inside a quoted text and is not a statement, even with its semicolon.
        QTest::newRow("BEGIN in a string only")
            << QByteArray("insert into t values ('BEGIN;');\n") << QByteArray() << oneMB << false;
        // The literal is split because a hex escape takes every hex digit that follows, and the
        // "be" of begin would be read as part of it.
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                                  "begin;\n")
                                    << QByteArray() << oneMB << true;
    }
    void ScriptsWithAndWithoutBegin()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(qint64, size);
        QFETCH(bool, hasBegin);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script.sql"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(head);
        // Statements of about 100 KB each fill the file.
        const QByteArray filler = QByteArray(100000, 'x');
        while (file.size() + tail.size() < size) {
            // The statement's fixed text takes 27 bytes and 40 are held back for it. A room of
            // 1000 gives 987 bytes, and the remaining 13 are passed by one more statement with a
            // single x, 28 bytes long. The file may therefore end slightly above the size, but not
            // below it.
            const qint64 room = size - tail.size() - file.size();
            const QByteArray statement =
                "insert into t values ('" + filler.left(std::max<qint64>(room - 40, 1)) + "');\n";
            file.write(statement);
        }
        // Written after the filler so that it really is the end of the file, which the rows with a
        // final BEGIN depend on.
        file.write(tail);
        // Closed before the checks, which read the file again through its path, so that no bytes
        // are left in the buffer.
        file.close();
        // Makes sure the file fell on the intended side of the limit. Otherwise a row could pass
        // for the wrong reason.
        QCOMPARE(QFileInfo(path).size() >= BeginStatementWholeFileLimit, size >= BeginStatementWholeFileLimit);
        QCOMPARE(FileHasBeginStatement(path), hasBegin);
    }

    void AMissingScriptRaises()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception, FileHasBeginStatement(QStringLiteral("/nonexistent/x.sql")));
    }

    void TheDatabaseFilterListsTheExtensionsSorted_data()
    {
        QTest::addColumn<QStringList>("associated");
        QTest::addColumn<QString>("filter");
        // Each entry is a description and its patterns, parted by a bar. The description lists the
        // patterns with commas, the pattern part with semicolons.
        QTest::newRow("built-in only") << QStringList{}
                                       << "SQLite database files (*.db, *.db3, *.dbsqlite, *.sqlite, *.sqlite3)|"
                                          "*.db;*.db3;*.dbsqlite;*.sqlite;*.sqlite3|All files (*.*)|*.*";
        // ".DB" and the built-in ".db" become one entry, which keeps the associated spelling.
        QTest::newRow("an associated one and a duplicate")
            << QStringList{".sdb", ".DB"}
            << "SQLite database files (*.DB, *.db3, *.dbsqlite, *.sdb, *.sqlite, *.sqlite3)|"
               "*.DB;*.db3;*.dbsqlite;*.sdb;*.sqlite;*.sqlite3|All files (*.*)|*.*";
    }
    void TheDatabaseFilterListsTheExtensionsSorted()
    {
        QFETCH(QStringList, associated);
        QFETCH(QString, filter);
        // The built-in extensions are passed unsorted, with ".dbsqlite" last, so the order in the
        // filter must come from the routine.
        QCOMPARE(DatabaseFileFilter(associated, {".db", ".db3", ".sqlite", ".sqlite3", ".dbsqlite"}), filter);
        QCOMPARE(DefaultDatabaseExtension(), QStringLiteral(".db3"));
    }
};

// No window is needed, so this main creates a QCoreApplication and the tests run without a
// display.
QTEST_GUILESS_MAIN(ToolRoutinesTest)
#include "ToolRoutinesTest.moc"
