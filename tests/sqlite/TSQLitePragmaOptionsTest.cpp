#include "sqlite/TSQLitePragmaOptions.h"

#include "TDLSQLiteDatabaseFixture.h"
#include "foundation/ECustomException.h"
#include "sqlite/ESQLiteException.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// The data rows of DescribesEachPragma carry these enums as columns, which Qt Test can store only
// for types known to Qt's meta-type system.
Q_DECLARE_METATYPE(Tallowin::TPragmaType)
Q_DECLARE_METATYPE(Tallowin::TPragmaCategory)

class TSQLitePragmaOptionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void HoldsFortyTwoPragmasInCatalogueOrder();
    void DescribesEachPragma_data();
    void DescribesEachPragma();
    void FindsAPragmaByNameIgnoringCase_data();
    void FindsAPragmaByNameIgnoringCase();
    void RaisesForAnIndexOutOfRange_data();
    void RaisesForAnIndexOutOfRange();

    void ReadsValuesByTheirNames_data();
    void ReadsValuesByTheirNames();
    void ReadsAttachedDatabasesUnderTheirQuotedAlias_data();
    void ReadsAttachedDatabasesUnderTheirQuotedAlias();
    void ReadsListsAsQuotedNames_data();
    void ReadsListsAsQuotedNames();
    void RaisesForADatabaseThatIsNotAttached();
    void ReadsNothingOnAClosedConnection();

    void WritesAValueAsOneToken_data();
    void WritesAValueAsOneToken();

    void ReadsPageCountAndPageSize();
    void ReadsZeroPagesWhenClosedOrFailing();

private:
    // Removed with its content when the test object is destroyed. The tests share it, so a file
    // name used twice would bring in settings left by an earlier test or row.
    QTemporaryDir FDir;
};

void TSQLitePragmaOptionsTest::initTestCase()
{
    QVERIFY(Driver().DriverLoaded());
    // Without a usable directory the tests on files cannot work, so a failure here stops the whole
    // run.
    QVERIFY(FDir.isValid());
}

void TSQLitePragmaOptionsTest::HoldsFortyTwoPragmasInCatalogueOrder()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(pragmas.Count(), 42);
    QStringList names;
    for (int i = 0; i < pragmas.Count(); ++i)
        names.append(pragmas.Items(i)->Name());
    QCOMPARE(names.first(), QStringLiteral("analysis_limit"));
    QCOMPARE(names.last(), QStringLiteral("writable_schema"));
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    for (int i = 0; i < pragmas.Count(); ++i) {
        QVERIFY(pragmas.Items(i)->Flags().testFlag(TPragmaFlag::pfRead));
        // An option has to point back to the very catalogue that holds it, not merely to an equal
        // one.
        QCOMPARE(pragmas.Items(i)->Owner(), &pragmas);
    }
    // The connection carries a catalogue of its own, in the same order.
    QCOMPARE(db->PragmaOptions().Count(), 42);
    for (int i = 0; i < db->PragmaOptions().Count(); ++i)
        QCOMPARE(db->PragmaOptions().Items(i)->Name(), names.at(i));
}

void TSQLitePragmaOptionsTest::DescribesEachPragma_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<TPragmaCategory>("category");
    QTest::addColumn<TPragmaType>("type");
    QTest::addColumn<QStringList>("values");

    using enum TPragmaType;
    using enum TPragmaCategory;
    const QStringList offOn = {QStringLiteral("off"), QStringLiteral("on")};
    // The order of the names carries meaning where SQLite answers with a number: the number is the
    // position in the list. For auto_vacuum 0 is none, 1 is full and 2 is incremental.
    QTest::newRow("auto_vacuum") << "auto_vacuum" << true << pcDatabase << ptEnum
                                 << QStringList{"none", "full", "incremental"};
    // Booleans share the names off and on, at positions 0 and 1, matching the 0 and 1 SQLite
    // answers with.
    QTest::newRow("boolean given no values") << "automatic_index" << true << pcLibrary << ptBoolean << offOn;
    QTest::newRow("read-only list") << "collation_list" << false << pcDatabase << ptList << QStringList();
    QTest::newRow("read-only library list") << "compile_options" << false << pcLibrary << ptList << QStringList();
    QTest::newRow("read-only integer") << "data_version" << false << pcLibrary << ptInteger << QStringList();
    QTest::newRow("encoding") << "encoding" << true << pcDatabase << ptEnum
                              << QStringList{"UTF-8", "UTF-16", "UTF-16le", "UTF-16be"};
    QTest::newRow("journal_mode") << "journal_mode" << true << pcDatabase << ptEnum
                                  << QStringList{"delete", "truncate", "persist", "memory", "wal", "off"};
    // Here the names are the values themselves and not positions, so 4096 stands for 4096 and not
    // for an entry of the list.
    QTest::newRow("numbers as value names")
        << "page_size" << true << pcDatabase << ptInteger
        << QStringList{"512", "1024", "2048", "4096", "8192", "16384", "32768", "65536"};
    QTest::newRow("page_count") << "page_count" << false << pcDatabase << ptInteger << QStringList();
    QTest::newRow("secure_delete") << "secure_delete" << true << pcLibrary << ptEnum
                                   << QStringList{"off", "on", "fast"};
    // Stops at full, position 2. SQLite also knows level 3, which therefore has no name;
    // ReadsValuesByTheirNames covers that case.
    QTest::newRow("synchronous") << "synchronous" << true << pcLibrary << ptEnum
                                 << QStringList{"off", "normal", "full"};
    QTest::newRow("temp_store") << "temp_store" << true << pcLibrary << ptEnum
                                << QStringList{"default", "file", "memory"};
    QTest::newRow("writable_schema") << "writable_schema" << true << pcDatabase << ptBoolean << offOn;
}

void TSQLitePragmaOptionsTest::DescribesEachPragma()
{
    QFETCH(QString, name);
    QFETCH(bool, writable);
    QFETCH(TPragmaCategory, category);
    QFETCH(TPragmaType, type);
    QFETCH(QStringList, values);

    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    const TSQLitePragmaOption *option = pragmas.GetByName(name);
    // A name not in the catalogue gives a null pointer, so this check has to come before the
    // option is used.
    QVERIFY(option != nullptr);
    QCOMPARE(option->Flags().testFlag(TPragmaFlag::pfWrite), writable);
    QCOMPARE(option->PragmaCategory(), category);
    QCOMPARE(option->PragmaType(), type);
    QCOMPARE(option->Values(), values);
}

void TSQLitePragmaOptionsTest::FindsAPragmaByNameIgnoringCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::newRow("mixed case") << "Page_SIZE"
                                << "page_size";
    QTest::newRow("exact") << "user_version"
                           << "user_version";
    QTest::newRow("not in the catalogue") << "table_info"
                                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TSQLitePragmaOptionsTest::FindsAPragmaByNameIgnoringCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    const TSQLitePragmaOption *option = pragmas.GetByName(asked);
    // A null result is turned into an empty string, which QCOMPARE treats as equal to the "" in
    // the data rows.
    QCOMPARE(option != nullptr ? option->Name() : QString(), found);
    const TSQLitePragmaOption *own = db->PragmaOptions().GetByName(asked);
    QCOMPARE(own != nullptr ? own->Name() : QString(), found);
}

void TSQLitePragmaOptionsTest::RaisesForAnIndexOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    // With 42 entries the last valid index is 41, so 42 is the first one that must raise.
    QTest::newRow("one past the end") << 42;
}

void TSQLitePragmaOptionsTest::RaisesForAnIndexOutOfRange()
{
    QFETCH(int, index);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(ErrorMessageOf([&] { pragmas.Items(index); }), QStringLiteral("Argument out of range"));
    // The index has to be checked before anything is stored; the count below shows that the
    // refused call left the catalogue as it was.
    QCOMPARE(ErrorMessageOf([&] { pragmas.SetItems(index, nullptr); }), QStringLiteral("Argument out of range"));
    QCOMPARE(pragmas.Count(), 42);
    QCOMPARE(ErrorMessageOf([&] { db->PragmaOptions().Items(index); }), QStringLiteral("Argument out of range"));
}

void TSQLitePragmaOptionsTest::ReadsValuesByTheirNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("pragma");
    // An empty text means that nothing is written first and the row reads the value a fresh
    // connection starts with.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");

    QTest::newRow("auto_vacuum of a new database") << "new.db"
                                                   << "auto_vacuum"
                                                   << ""
                                                   << "none";
    // SQLite accepts this change freely only while the database has no tables, so the row uses a
    // new file of its own.
    QTest::newRow("auto_vacuum set on a database without tables") << "vacuum.db"
                                                                  << "auto_vacuum"
                                                                  << "full"
                                                                  << "full";
    QTest::newRow("foreign keys are on for every connection") << ":memory:"
                                                              << "foreign_keys"
                                                              << ""
                                                              << "on";
    QTest::newRow("case_sensitive_like by default") << ":memory:"
                                                    << "case_sensitive_like"
                                                    << ""
                                                    << "off";
    QTest::newRow("case_sensitive_like set on") << ":memory:"
                                                << "case_sensitive_like"
                                                << "on"
                                                << "on";
    // SQLite answers 0, which is the position of "default" in the list of names.
    QTest::newRow("temp_store 0 names default") << ":memory:"
                                                << "temp_store"
                                                << ""
                                                << "default";
    QTest::newRow("temp_store by name") << ":memory:"
                                        << "temp_store"
                                        << "memory"
                                        << "memory";
    // Written as a number but read back as a name: position 1 in off, normal, full is normal.
    QTest::newRow("synchronous by number") << "sync.db"
                                           << "synchronous"
                                           << "1"
                                           << "normal";
    // The names cover positions 0 to 2. For 3 there is no name, so the number itself has to come
    // back as text and must not index past the list.
    QTest::newRow("synchronous outside the names stays a number") << "extra.db"
                                                                  << "synchronous"
                                                                  << "3"
                                                                  << "3";
    QTest::newRow("journal_mode answered by name") << "journal.db"
                                                   << "journal_mode"
                                                   << ""
                                                   << "delete";
    // An in-memory database cannot use the delete mode of the row above, so its default differs.
    QTest::newRow("journal_mode of memory") << ":memory:"
                                            << "journal_mode"
                                            << ""
                                            << "memory";
    QTest::newRow("integer without names") << ":memory:"
                                           << "user_version"
                                           << "42"
                                           << "42";
    // The answer 4096 is far larger than the eight positions in the list; it has to be kept as the
    // value itself.
    QTest::newRow("page size names are numbers") << "page.db"
                                                 << "page_size"
                                                 << ""
                                                 << "4096";
    QTest::newRow("boolean switched off") << ":memory:"
                                          << "recursive_triggers"
                                          << "off"
                                          << "off";
}

void TSQLitePragmaOptionsTest::ReadsValuesByTheirNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, pragma);
    QFETCH(QString, written);
    QFETCH(QString, expected);

    // Only real file names are placed in the temporary directory. Joined to it, ":memory:" would
    // become the path of a file on disk.
    const QString path = fileName == QLatin1String(":memory:") ? fileName : FDir.filePath(fileName);
    auto db = OpenDatabase(path);
    const TSQLitePragmaOptions pragmas(*db);
    const TSQLitePragmaOption *option = pragmas.GetByName(pragma);
    QVERIFY(option != nullptr);
    if (!written.isEmpty())
        option->SetValue(QString(), written);
    QCOMPARE(option->GetValue(QString()), expected);
}

void TSQLitePragmaOptionsTest::ReadsAttachedDatabasesUnderTheirQuotedAlias_data()
{
    QTest::addColumn<QString>("alias");
    QTest::newRow("plain alias") << "aux";
    // The space calls for quoting, and the closing bracket rules out quoting with [ and ], because
    // SQLite ends such a name at the first ].
    QTest::newRow("alias that needs quoting") << "my aux]";
}

void TSQLitePragmaOptionsTest::ReadsAttachedDatabasesUnderTheirQuotedAlias()
{
    QFETCH(QString, alias);
    const QString other = FDir.filePath(QStringLiteral("other-%1.db").arg(QTest::currentDataTag()));
    {
        // The inner block destroys this connection before the file is attached, so the second
        // connection finds a finished database.
        auto otherDb = MakeDatabase(other);
        // 8192 differs from the 4096 of the main database, so the answer tells which of the two
        // databases was asked.
        otherDb->CreateDatabase(0, 8192, QStringLiteral("UTF-8"), QByteArray());
        otherDb->Execute(QStringLiteral("create table t(a)"));
    }
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    db->Attach(other, alias);
    const TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(pragmas.GetByName(QStringLiteral("page_size"))->GetValue(alias), QStringLiteral("8192"));
    QCOMPARE(pragmas.GetByName(QStringLiteral("page_size"))->GetValue(QStringLiteral("main")), QStringLiteral("4096"));

    // After writing to the attached database only, the alias has to give 7 while the main database
    // still gives 0. A write that lost its alias would fail both checks.
    pragmas.GetByName(QStringLiteral("user_version"))->SetValue(alias, QStringLiteral("7"));
    QCOMPARE(pragmas.GetByName(QStringLiteral("user_version"))->GetValue(alias), QStringLiteral("7"));
    QCOMPARE(pragmas.GetByName(QStringLiteral("user_version"))->GetValue(QString()), QStringLiteral("0"));
}

void TSQLitePragmaOptionsTest::ReadsListsAsQuotedNames_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("expectedItem");
    QTest::newRow("compile options") << "compile_options"
                                     << "[THREADSAFE=1]";
    // Gives text such as "[BINARY], [NOCASE], [RTRIM]", which the test splits at the comma and
    // space.
    QTest::newRow("collations, sorted") << "collation_list"
                                        << "[BINARY]";
}

void TSQLitePragmaOptionsTest::ReadsListsAsQuotedNames()
{
    QFETCH(QString, pragma);
    QFETCH(QString, expectedItem);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    const QStringList items = pragmas.GetByName(pragma)->GetValue(QString()).split(QStringLiteral(", "));
    // At least two items are needed to show that the separator works and that the order below
    // means something. On failure the items are printed with a bar between them.
    QVERIFY2(items.size() > 1, qPrintable(items.join(QLatin1Char('|'))));
    QVERIFY2(items.contains(expectedItem), qPrintable(items.join(QLatin1Char('|'))));
    for (const QString &item : items)
        QVERIFY2(item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')), qPrintable(item));
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    // Only the collation list is held to a sorted order here; for compile options the test checks
    // the brackets and the expected entry.
    if (pragma == QLatin1String("collation_list"))
        QCOMPARE(items, sorted);
}

void TSQLitePragmaOptionsTest::RaisesForADatabaseThatIsNotAttached()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    const ESQLiteException error =
        CatchSQLiteError([&] { pragmas.GetByName(QStringLiteral("user_version"))->GetValue(QStringLiteral("nope")); });
    // The message has to contain the unknown alias, so that a user can tell which database was
    // meant.
    QVERIFY2(error.Message().contains(QLatin1String("nope")), qPrintable(error.Message()));
    CatchSQLiteError([&] { pragmas.GetByName(QStringLiteral("user_version"))->SetValue(QStringLiteral("nope"), "1"); });
}

void TSQLitePragmaOptionsTest::ReadsNothingOnAClosedConnection()
{
    // The connection is made but not opened. Reading then has to give empty text, neither raising
    // nor opening it.
    auto db = MakeDatabase(QStringLiteral(":memory:"));
    const TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(pragmas.GetByName(QStringLiteral("user_version"))->GetValue(QString()), QString());
    QCOMPARE(pragmas.GetByName(QStringLiteral("case_sensitive_like"))->GetValue(QString()), QString());
}

void TSQLitePragmaOptionsTest::WritesAValueAsOneToken_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<QString>("readBack");

    // encoding rejects the value; user_version and journal_mode take it as one (odd) word.
    QTest::newRow("a pragma that rejects the value") << "encoding" << true << "UTF-8";
    // SQLite turns the text into a number for user_version; it does not start with digits, so the
    // result is 0 and no error is raised.
    QTest::newRow("a pragma that takes a number") << "user_version" << false << "0";
    // SQLite ignores a mode it does not know and keeps the current one, which for a new file is
    // delete.
    QTest::newRow("a pragma that takes a mode") << "journal_mode" << false << "delete";
}

void TSQLitePragmaOptionsTest::WritesAValueAsOneToken()
{
    QFETCH(QString, pragma);
    QFETCH(bool, rejected);
    QFETCH(QString, readBack);

    auto db = OpenDatabase(FDir.filePath(QStringLiteral("token-%1.db").arg(pragma)));
    const TSQLitePragmaOptions pragmas(*db);
    const TSQLitePragmaOption *option = pragmas.GetByName(pragma);
    // The double quote would end a quoted word, and the rest is a second statement with a comment
    // to hide what follows. Only when the quote is escaped does the whole text reach SQLite as one
    // value.
    const QString value = QStringLiteral("x\"; create table pwn(a); --");
    bool raised = false;
    try {
        option->SetValue(QString(), value);
    } catch (const ESQLiteException &) {
        raised = true;
    }
    QCOMPARE(raised, rejected);
    // Checked in both cases, raised or not, since the table would exist if the second part of the
    // value had been run as SQL.
    QVERIFY(!db->TableExists(QStringLiteral("pwn")));
    QCOMPARE(option->GetValue(QString()), readBack);
}

void TSQLitePragmaOptionsTest::ReadsPageCountAndPageSize()
{
    // The script runs on opening and makes the file large enough to count. At 4096 bytes a page,
    // 20000 bytes need the schema page, one table page and four overflow pages, so 6 in total,
    // just above the limit of 5 checked below.
    auto db = OpenDatabase(FDir.filePath(QStringLiteral("pages.db")),
                           QStringLiteral("create table t(a); insert into t values(randomblob(20000));"));
    const TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(pragmas.PageSize(), 4096);
    // Compared with SQLite's own answer and not with a fixed number, as the exact count depends on
    // how the library lays out the pages.
    QCOMPARE(pragmas.PageCount(), db->GetStringValue(QStringLiteral("pragma page_count")).toInt());
    QVERIFY(pragmas.PageCount() > 5);
    // The connection answers from its own catalogue.
    QCOMPARE(db->PragmaOptions().PageSize(), 4096);
    QCOMPARE(db->PragmaOptions().PageCount(), pragmas.PageCount());
}

void TSQLitePragmaOptionsTest::ReadsZeroPagesWhenClosedOrFailing()
{
    // The database is not opened, so there are no pages to ask for. Both numbers have to be 0
    // without an exception, from the separate catalogue and from the connection's own.
    auto db = MakeDatabase(FDir.filePath(QStringLiteral("closed.db")));
    const TSQLitePragmaOptions pragmas(*db);
    QCOMPARE(pragmas.PageCount(), 0);
    QCOMPARE(pragmas.PageSize(), 0);
    QCOMPARE(db->PragmaOptions().PageCount(), 0);
    QCOMPARE(db->PragmaOptions().PageSize(), 0);
}

// As no window is used, the tests run under a QCoreApplication. The moc include has to follow the
// class, which is declared in this .cpp file.
QTEST_GUILESS_MAIN(TSQLitePragmaOptionsTest)
#include "TSQLitePragmaOptionsTest.moc"
