// The SQL script export of a SQLite database: the script's exact text, its INSERT forms, the
// encodings and their marks, a partial script after an abort, a failing stream, and every script
// run back by the sqlite3 shell into an empty database.
#include "transfer/TSQLiteToSQLiteScript.h"

#include "datasets/TDLQuery.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "support/TFailingDevice.h"
#include "transfer/TSQLiteScriptToSQLite.h"
#include "transfer/TransferTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The order of the statements matters. Inserting the two items fires items_ins, which adds two
// rows to log, and "delete from log" removes them again, so the script must show 0 records for
// log. The 7 goes into a real column and is therefore stored and written as 7.0.
const QString SmallDatabase = QStringLiteral(
    "create table items(id integer primary key, name text, price real, data blob);"
    "create index items_name on items(name);"
    "create table log(msg text);"
    "create trigger items_ins after insert on items begin insert into log values(new.name); end;"
    "create view cheap as select name from items where price < 5;"
    "create trigger cheap_ins instead of insert on cheap begin insert into items(name, price) values(new.name, 1);"
    " end;"
    "create virtual table notes using fts5(body);"
    "create table empty(x);"
    "insert into items values(1, 'O''Brien', 2.5, x'00FF'), (2, null, 7, null);"
    "delete from log;"
    "insert into notes(body) values('hello world');");

/// The name enclosed in [] enclosed in "" instead, and the other way round.
QString OtherQuotes(const QString &quoted)
{
    // Drops one character at each end, so the argument must already be quoted and its name must
    // hold no quote character that was escaped inside. For example, [b] gives b and then "b", and
    // "b" gives [b].
    const QString name = quoted.mid(1, quoted.size() - 2);
    return quoted.startsWith(u'[') ? u'"' + name + u'"' : u'[' + name + u']';
}

/// A source database, its model and a script service writing into a buffer.
struct TScriptFixture
{
    // Builds the whole chain in the order it is needed: the database file, the model read from it,
    // the open buffer, and then the service that is pointed at both. The result is ready to run,
    // so a test only changes the options it is about.
    explicit TScriptFixture(const QString &sourceSQL = SmallDatabase)
    {
        RegisterSchemaClasses();
        SourceFile = Folder.filePath(QStringLiteral("source.db"));
        Source = OpenDatabase(SourceFile, sourceSQL);
        Model.SetDatabase(Source.get());
        Model.Refresh();
        Buffer.open(QIODevice::WriteOnly);
        Service.SetSourceMetadata(&Model);
        Service.SetDestStream(&Buffer);
        // The encoding and the preamble are set after this call, so the values a test sees by
        // default are plain UTF-8 with no mark, whatever the call itself puts there. A test's own
        // settings come later still.
        Service.InitGlobalOptions();
        Service.Options()->SetEncoding(TEncoding::UTF8());
        Service.Options()->SetWriteEncodingPreamble(false);
        Service.InitDetailOptions();
        // Both handlers capture the fixture itself, so it has to stay where it was built while the
        // service can run. Together they tell the outcomes apart: a failed run leaves an error and
        // no completion, a finished or aborted one counts a completion.
        Service.OnTransferError = [this](TDataMigrationService *, const QString &error) { Errors << error; };
        Service.OnTransferComplete = [this](TDataMigrationService *) { ++Completed; };
    }
    TSQLiteToSQLiteScriptOptions &Options() { return *Service.Options(); }
    // Runs the export and returns what the buffer holds, read as UTF-8. The buffer is not emptied
    // first, so each test calls this once per fixture. A test that chose another encoding has to
    // read Buffer itself, because the returned text would be decoded wrongly.
    QString Script()
    {
        Service.Execute();
        return QString::fromUtf8(Buffer.data());
    }
    /// Runs the script's bytes with the sqlite3 shell into a new database; the shell's errors.
    QString RunWithShell(const QByteArray &script, const QString &dbName = QStringLiteral("shell.db"))
    {
        // The script goes through a file so that the shell reads exactly the bytes given, with no
        // text conversion by the test. It is closed before the shell starts, which puts the last
        // buffered bytes on disk. The sqlite3 program has to be on the search path.
        const QString scriptFile = Folder.filePath(QStringLiteral("script.sql"));
        QFile file(scriptFile);
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.close();
        // Remembered for Differences, which compares the source with whatever file this names. A
        // test may also set it by hand to compare a database built in another way.
        ShellFile = Folder.filePath(dbName);
        QProcess shell;
        // With -bail the shell stops at the first failing statement, so later statements do not
        // run on top of a broken state and the returned text is about the first error.
        shell.start(QStringLiteral("sqlite3"),
                    {QStringLiteral("-bail"), ShellFile, QStringLiteral(".read ") + scriptFile});
        shell.waitForFinished(-1);
        return QString::fromUtf8(shell.readAllStandardError());
    }
    /// Rows of the table one side has and the other lacks.
    QStringList Differences(const QString &table)
    {
        // Attaches both files to a third, empty connection and subtracts each table from the
        // other. EXCEPT treats two nulls as equal, so a row with nulls matches its copy. It works
        // on distinct rows and on the declared columns, so neither repeated rows nor differing row
        // ids show up here. ShellFile must be set beforehand.
        auto both = OpenMemoryDatabase();
        both->Attach(SourceFile, QStringLiteral("s"));
        both->Attach(ShellFile, QStringLiteral("d"));
        const QString quoted = QuoteIdentifier(table);
        return TTransferFixture::Rows(*both,
                                      QStringLiteral("select * from s.%1 except select * from d.%1").arg(quoted)) +
               TTransferFixture::Rows(*both,
                                      QStringLiteral("select * from d.%1 except select * from s.%1").arg(quoted));
    }

    // Members are destroyed in reverse order, and this one comes first for that reason: the
    // service goes before the buffer and the model it points to, the source connection closes
    // after them, and the folder with the database files is removed last.
    QTemporaryDir Folder;
    QString SourceFile;
    QString ShellFile;
    std::unique_ptr<TDLSQLiteDatabase> Source;
    TDLSQLiteMetadata Model;
    QBuffer Buffer;
    TSQLiteToSQLiteScript Service;
    QStringList Errors;
    // Stays 0 when the run ends in an error. An aborted run counts as completed and gives 1.
    int Completed = 0;
};

/// The script of SmallDatabase with comments, written with brackets; the other pair encloses the
/// same names.
QString ExpectedSmallScript(TQuoteChars quoteChars)
{
    QString script = QStringLiteral(
        "/* Disable foreign keys */\r\n"
        "PRAGMA foreign_keys = off;\r\n"
        "\r\n"
        "/* Begin transaction */\r\n"
        "BEGIN;\r\n"
        "\r\n"
        "/* Database properties */\r\n"
        "PRAGMA page_size = 4096;\r\n"
        "PRAGMA auto_vacuum = 0;\r\n"
        "PRAGMA encoding = 'UTF-8';\r\n"
        "\r\n"
        "/* Virtual table structure [notes] */\r\n"
        "CREATE VIRTUAL TABLE [main].[notes] USING [fts5](body);\r\n"
        "\r\n"
        "/* Table data [notes] Record count: 1 */\r\n"
        "INSERT INTO [notes]([body]) VALUES('hello world');\r\n"
        "\r\n"
        "/* Table structure [empty] */\r\n"
        "CREATE TABLE [main].[empty]([x]);\r\n"
        "\r\n"
        "/* Table structure [items] */\r\n"
        "CREATE TABLE [main].[items](\r\n"
        "  [id] integer PRIMARY KEY, \r\n"
        "  [name] text, \r\n"
        "  [price] real, \r\n"
        "  [data] blob);\r\n"
        "CREATE INDEX [main].[items_name] ON [items]([name]);\r\n"
        "\r\n"
        "/* Table structure [log] */\r\n"
        "CREATE TABLE [main].[log]([msg] text);\r\n"
        "\r\n"
        "/* View structure [cheap] */\r\n"
        "CREATE VIEW [main].[cheap]\r\n"
        "AS\r\n"
        "SELECT [name]\r\n"
        "FROM   [items]\r\n"
        "WHERE  [price] < 5;\r\n"
        "\r\n"
        "/* Table data [empty] Record count: 0 */\r\n"
        "\r\n"
        "/* Table data [items] Record count: 2 */\r\n"
        "INSERT INTO [items]([rowid], [id], [name], [price], [data]) VALUES(1, 1, 'O''Brien', 2.5, x'00FF');\r\n"
        "INSERT INTO [items]([rowid], [id], [name], [price], [data]) VALUES(2, 2, null, 7.0, null);\r\n"
        "\r\n"
        "/* Table data [log] Record count: 0 */\r\n"
        "\r\n"
        "/* Table triggers [items] */\r\n"
        "CREATE TRIGGER [main].[items_ins] AFTER INSERT ON [items]\r\n"
        "BEGIN\r\n"
        "  INSERT INTO [log]\r\n"
        "    VALUES ([new].[name]);\r\n"
        "  \r\n"
        "END;\r\n"
        "\r\n"
        "/* View triggers [cheap] */\r\n"
        "CREATE TRIGGER [main].[cheap_ins] INSTEAD OF INSERT ON [cheap]\r\n"
        "BEGIN\r\n"
        "  INSERT INTO [items]\r\n"
        "    (\r\n"
        "    [name], \r\n"
        "    [price])\r\n"
        "    VALUES ([new].[name], 1);\r\n"
        "  \r\n"
        "END;\r\n"
        "\r\n"
        "/* Commit transaction */\r\n"
        "COMMIT;\r\n"
        "\r\n"
        "/* Enable foreign keys */\r\n"
        "PRAGMA foreign_keys = on;\r\n");
    // A plain replacement is enough because brackets appear in this text only around names, not in
    // a value or a comment's wording. [items]([name]) becomes "items"("name").
    if (quoteChars == TQuoteChars::qcDoubleQuotes)
        script.replace(u'[', u'"').replace(u']', u'"');
    return script;
}

} // namespace

// Each test builds its own fixture, so no database or buffer is shared between them. What they do
// share is process-wide: the identifier quote pair and the keyword case. A test that changes
// either has to put it back, since the expected texts of the others are built with the values in
// force.
class TSQLiteToSQLiteScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesTheWholeScript_data()
    {
        QTest::addColumn<int>("quoteChars");
        QTest::newRow("brackets") << int(TQuoteChars::qcBrackets);
        QTest::newRow("double quotes") << int(TQuoteChars::qcDoubleQuotes);
    }
    void WritesTheWholeScript()
    {
        QFETCH(int, quoteChars);
        SetIdentifierQuotePair(TQuoteChars(quoteChars));
        // QCOMPARE leaves the function on a mismatch, so the quote pair is put back by a guard and
        // not by a last statement. The pair is set before the fixture is built, and the expected
        // text is made for the same pair.
        const auto restore = qScopeGuard([] { SetIdentifierQuotePair(TQuoteChars::qcBrackets); });
        TScriptFixture fixture;
        fixture.Options().SetIncludeComments(true);
        const QString script = fixture.Script();
        const QString wanted = ExpectedSmallScript(TQuoteChars(quoteChars));
        // The script is too long to compare by eye in a test log, so a mismatch leaves the actual
        // text in the temporary folder, ready for a diff tool. The comparison below then fails as
        // usual.
        if (script != wanted) {
            QFile actual(QDir::temp().filePath(QStringLiteral("tallowin-actual-script.sql")));
            actual.open(QIODevice::WriteOnly);
            actual.write(script.toUtf8());
        }
        QCOMPARE(script, wanted);
        QCOMPARE(fixture.Completed, 1);
    }

    void WritesEachRowAsTheOptionsSay_data()
    {
        QTest::addColumn<bool>("comments");
        QTest::addColumn<bool>("preserveRowID");
        QTest::addColumn<bool>("columnList");
        QTest::addColumn<bool>("lowerKeywords");
        QTest::addColumn<QStringList>("lines");
        // The names are quoted here with the pair in force when the rows are made, and the test
        // does not change it, so the expected lines match either pair.
        const QString table = QuoteIdentifier(QStringLiteral("empty"));
        const QString x = QuoteIdentifier(QStringLiteral("x"));
        const QString rowid = QuoteIdentifier(QStringLiteral("rowid"));
        QTest::newRow("values only") << false << false << false << false
                                     << QStringList{QStringLiteral("INSERT INTO %1 VALUES(null);").arg(table)};
        QTest::newRow("column list") << false << false << true << false
                                     << QStringList{QStringLiteral("INSERT INTO %1(%2) VALUES(null);").arg(table, x)};
        // The column list option is off, yet the names are written: a row id can only be inserted
        // by naming its column. The 5 is the row id the test gives its single row, and null is the
        // value of x.
        QTest::newRow("row ids") << false << true << false << false
                                 << QStringList{
                                        QStringLiteral("INSERT INTO %1(%2, %3) VALUES(5, null);").arg(table, rowid, x)};
        QTest::newRow("lower keywords") << false << false << false << true
                                        << QStringList{QStringLiteral("insert into %1 values(null);").arg(table)};
        QTest::newRow("comments") << true << false << false << false
                                  << QStringList({QStringLiteral("/* Table data %1 Record count: 1 */").arg(table),
                                                  QStringLiteral("INSERT INTO %1 VALUES(null);").arg(table)});
    }
    void WritesEachRowAsTheOptionsSay()
    {
        QFETCH(bool, comments);
        QFETCH(bool, preserveRowID);
        QFETCH(bool, columnList);
        QFETCH(bool, lowerKeywords);
        QFETCH(QStringList, lines);
        TScriptFixture fixture(QStringLiteral("create table empty(x); insert into empty(rowid, x) values(5, null);"));
        fixture.Options().SetIncludeComments(comments);
        fixture.Options().SetPreserveRowID(preserveRowID);
        fixture.Options().SetIncludeColumnList(columnList);
        // The keyword case is global. It is put back right after the script is made and before the
        // first check, because a failing check returns at once and would leave the other case to
        // the tests that follow.
        const TSQLCase keywordCase = TSQLBuilder::KeywordCase();
        TSQLBuilder::SetKeywordCase(lowerKeywords ? TSQLCase::Lower : TSQLCase::Upper);
        const QString script = fixture.Script();
        TSQLBuilder::SetKeywordCase(keywordCase);
        const QStringList scriptLines = script.split(QStringLiteral("\r\n"));
        // Finds the first expected line anywhere in the script and then requires the others
        // directly below it. In the comments case this proves that the heading stands immediately
        // above its INSERT.
        const int at = scriptLines.indexOf(lines.first());
        QVERIFY2(at >= 0, qPrintable(script));
        QCOMPARE(scriptLines.mid(at, lines.size()), lines);
        // Every line feed must belong to a carriage return pair. If the counts differ, a bare line
        // feed got in somewhere.
        QVERIFY(!script.contains(u'\n') || script.count(u'\n') == script.count(QStringLiteral("\r\n")));
        // Each form must also load. The row id is not part of the comparison, so the forms that do
        // not write the 5 pass as well.
        QCOMPARE(fixture.RunWithShell(script.toUtf8()), QString());
        QCOMPARE(fixture.Differences(QStringLiteral("empty")), QStringList());
    }

    void EachTableGetsItsOwnInsertStart_data()
    {
        QTest::addColumn<bool>("columnList");
        QTest::addColumn<QStringList>("lines");
        // Table c has the columns of a in reverse order and b has a different number of them. An
        // INSERT start carried over from the table before would therefore show as a wrong name, a
        // wrong list or a wrong order.
        const auto q = [](const char *name) { return QuoteIdentifier(QString::fromLatin1(name)); };
        QTest::newRow("values only") << false
                                     << QStringList{QStringLiteral("INSERT INTO %1 VALUES(1, 2);").arg(q("a")),
                                                    QStringLiteral("INSERT INTO %1 VALUES(3, 4, 5);").arg(q("b")),
                                                    QStringLiteral("INSERT INTO %1 VALUES(6, 7);").arg(q("c"))};
        QTest::newRow("column list")
            << true
            << QStringList{
                   QStringLiteral("INSERT INTO %1(%2, %3) VALUES(1, 2);").arg(q("a"), q("x"), q("y")),
                   QStringLiteral("INSERT INTO %1(%2, %3, %4) VALUES(3, 4, 5);").arg(q("b"), q("p"), q("q"), q("r")),
                   QStringLiteral("INSERT INTO %1(%2, %3) VALUES(6, 7);").arg(q("c"), q("y"), q("x"))};
    }
    void EachTableGetsItsOwnInsertStart()
    {
        QFETCH(bool, columnList);
        QFETCH(QStringList, lines);
        TScriptFixture fixture(QStringLiteral("create table a(x, y); create table b(p, q, r); create table c(y, x);"
                                              "insert into a values(1, 2); insert into b values(3, 4, 5);"
                                              "insert into c values(6, 7);"));
        // With row ids preserved the column list would be written in both cases, which would hide
        // the difference this test is about.
        fixture.Options().SetPreserveRowID(false);
        fixture.Options().SetIncludeColumnList(columnList);
        const QStringList script = fixture.Script().split(QStringLiteral("\r\n"));
        QStringList inserts;
        // Keeps the INSERT lines alone and sorts them, so the check does not depend on the order
        // in which the tables are exported. The prefix is in capitals and relies on the upper
        // keyword case being in force.
        for (const QString &line : script) {
            if (line.startsWith(QStringLiteral("INSERT ")))
                inserts << line;
        }
        inserts.sort();
        QCOMPARE(inserts, lines);
    }

    void DirectInsertsFollowTheirTableAndForm()
    {
        // InsertRecord is called directly, without Execute, so the buffer holds nothing but the
        // INSERT lines. From one call to the next the table name, the form, the query, the keyword
        // case or the quote pair changes, and the next line must follow at once.
        TScriptFixture fixture(QStringLiteral("create table a(x, y); insert into a values(1, 'it''s');"
                                              "create table b(p); insert into b values(x'0A');"));
        fixture.Options().SetPreserveRowID(false);
        // Opens a query on the source. Nothing here moves it on from its first row, so repeated
        // calls with the same query write the same values and the lines differ only in their form.
        const auto open = [&fixture](const char *sql) {
            auto query = std::make_unique<TDLQuery>();
            query->SetDatabase(fixture.Source.get());
            query->SetSQL(QStringList{QString::fromLatin1(sql)});
            query->Open();
            return query;
        };
        auto a = open("select * from a");
        auto b = open("select * from b");
        const QString ta = QuoteIdentifier(QStringLiteral("a"));
        const QString tb = QuoteIdentifier(QStringLiteral("b"));
        fixture.Service.InsertRecord(*a, QStringLiteral("a"));
        // The table is the same as in the call before and only the form changes, so a start
        // remembered by table name alone would be out of date here.
        fixture.Options().SetIncludeColumnList(true);
        fixture.Service.InsertRecord(*a, QStringLiteral("a"));
        fixture.Service.InsertRecord(*a, QStringLiteral("a2"));
        // Here the target name a2 stays and the query changes. The column list must become that of
        // b, (p), and not remain (x, y).
        fixture.Service.InsertRecord(*b, QStringLiteral("a2"));
        fixture.Options().SetIncludeColumnList(false);
        fixture.Service.InsertRecord(*b, QStringLiteral("b"));
        {
            const TSQLCase keywordCase = TSQLBuilder::KeywordCase();
            const QString quotePair = IdentifierQuotePair();
            // Puts both global settings back at the end of this block, also when a call in it
            // throws. The expected names below are quoted after that, so they use the original
            // pair again.
            const auto restore = qScopeGuard([&] {
                TSQLBuilder::SetKeywordCase(keywordCase);
                SetIdentifierQuotePair(quotePair == u"[]" ? TQuoteChars::qcBrackets : TQuoteChars::qcDoubleQuotes);
            });
            TSQLBuilder::SetKeywordCase(keywordCase == TSQLCase::Upper ? TSQLCase::Lower : TSQLCase::Upper);
            fixture.Service.InsertRecord(*b, QStringLiteral("b"));
            // The keyword case is still flipped at this point, so the last line differs from the
            // one before it in its quotes alone.
            SetIdentifierQuotePair(quotePair == u"[]" ? TQuoteChars::qcDoubleQuotes : TQuoteChars::qcBrackets);
            fixture.Service.InsertRecord(*b, QStringLiteral("b"));
        }
        const QString x = QuoteIdentifier(QStringLiteral("x"));
        const QString y = QuoteIdentifier(QStringLiteral("y"));
        const QString a2 = QuoteIdentifier(QStringLiteral("a2"));
        // The list ends with an empty string because each INSERT, the last one too, ends with a
        // line break, and splitting leaves an empty piece behind it. The lower case in the last
        // two lines assumes that the test started with upper keywords.
        QCOMPARE(QString::fromUtf8(fixture.Buffer.data()).split(QStringLiteral("\r\n")),
                 (QStringList{QStringLiteral("INSERT INTO %1 VALUES(1, 'it''s');").arg(ta),
                              QStringLiteral("INSERT INTO %1(%2, %3) VALUES(1, 'it''s');").arg(ta, x, y),
                              QStringLiteral("INSERT INTO %1(%2, %3) VALUES(1, 'it''s');").arg(a2, x, y),
                              QStringLiteral("INSERT INTO %1(%2) VALUES(x'0A');").arg(a2, QuoteIdentifier(u"p"_qs)),
                              QStringLiteral("INSERT INTO %1 VALUES(x'0A');").arg(tb),
                              QStringLiteral("insert into %1 values(x'0A');").arg(tb),
                              QStringLiteral("insert into %1 values(x'0A');").arg(OtherQuotes(tb)), QString()}));
    }

    void WritesTheEncodingAndItsMark_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("mark");
        // The Unicode encodings have a mark and the other two have none. An empty mark makes the
        // test demand that the bytes begin with the script text itself.
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        QTest::newRow("Windows-1252") << QByteArray("WINDOWS-1252") << QByteArray();
        QTest::newRow("ASCII") << QByteArray("ASCII") << QByteArray();
    }
    void WritesTheEncodingAndItsMark()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, mark);
        // The first fixture gives the reference text and the second the same script in the chosen
        // encoding. SmallDatabase is pure ASCII, so each of the encodings can carry the whole text
        // without loss.
        TScriptFixture plain;
        const QString text = plain.Script();
        TScriptFixture fixture;
        const TEncoding chosen = TEncoding::FromName(encoding);
        fixture.Options().SetEncoding(chosen);
        fixture.Options().SetWriteEncodingPreamble(true);
        fixture.Script();
        // Read from the buffer, since the text returned by Script is decoded as UTF-8 and would be
        // wrong for UTF-16.
        const QByteArray bytes = fixture.Buffer.data();
        QCOMPARE(bytes.left(mark.size()), mark);
        QCOMPARE(chosen.Decode(QByteArrayView(bytes).sliced(mark.size())), text);
    }

    void WritesThePropertiesCommentAlone()
    {
        TScriptFixture fixture(QStringLiteral("create table t(a)"));
        fixture.Options().SetIncludeComments(true);
        fixture.Options().SetIncludeDBProperties(false);
        fixture.Options().SetUseTransaction(false);
        QVERIFY(
            fixture.Script().startsWith(QStringLiteral("/* Disable foreign keys */\r\nPRAGMA foreign_keys = off;\r\n"
                                                       "\r\n/* Database properties */\r\n\r\n/* Table structure ")));
    }

    void KeepsACharacterOfTheCodePage()
    {
        TScriptFixture fixture(QStringLiteral("create table t(a); insert into t values('caf\u00e9');"));
        fixture.Options().SetEncoding(TEncoding::Ansi());
        fixture.Options().SetWriteEncodingPreamble(true);
        fixture.Script();
        // The accented letter must come out as the single byte E9. The closing quote directly
        // after it rules out the two bytes C3 A9 that UTF-8 would give.
        QVERIFY(fixture.Buffer.data().contains("'caf\xE9'"));
    }

    void ShellRebuildsTheSource_data()
    {
        QTest::addColumn<bool>("comments");
        QTest::addColumn<bool>("transaction");
        QTest::newRow("plain") << false << false;
        QTest::newRow("comments in a transaction") << true << true;
    }
    void ShellRebuildsTheSource()
    {
        QFETCH(bool, comments);
        QFETCH(bool, transaction);
        TScriptFixture fixture;
        fixture.Options().SetIncludeComments(comments);
        fixture.Options().SetUseTransaction(transaction);
        const QString script = fixture.Script();
        // An empty error text means the shell found nothing to complain about. The log table must
        // then be empty on both sides, which also shows that the trigger on items was created
        // after the rows.
        QCOMPARE(fixture.RunWithShell(script.toUtf8()), QString());
        for (const char *table : {"items", "log", "notes", "empty"})
            QVERIFY2(fixture.Differences(QString::fromLatin1(table)).isEmpty(), table);
        // Our import reads it back too, without its savepoint when the script has BEGIN.
        {
            // The inner block closes the imported database and its service before the file is
            // attached for the comparison below.
            auto imported = OpenDatabase(fixture.Folder.filePath(QStringLiteral("imported.db")));
            QBuffer scriptBytes;
            scriptBytes.setData(script.toUtf8());
            scriptBytes.open(QIODevice::ReadOnly);
            TSQLiteScriptToSQLite import;
            import.SetSourceStream(&scriptBytes);
            import.SetDestDatabase(imported.get());
            import.InitGlobalOptions();
            import.Options()->SetUseTransaction(!transaction);
            import.Execute();
        }
        // From here on Differences compares the source with the imported file instead of the one
        // the shell built.
        fixture.ShellFile = fixture.Folder.filePath(QStringLiteral("imported.db"));
        for (const char *table : {"items", "log", "notes", "empty"})
            QVERIFY2(fixture.Differences(QString::fromLatin1(table)).isEmpty(), table);
        auto copy = OpenDatabase(fixture.ShellFile);
        // In LIKE the underscore stands for any one character, so the pattern hides the engine's
        // own tables behind notes, such as notes_data, but keeps notes, which has no further
        // character. What is left compares the type and name of the tables, index, view and
        // triggers.
        QCOMPARE(
            TTransferFixture::Rows(*copy, QStringLiteral("select type, name from sqlite_master where name not like"
                                                         " 'notes_%' order by 1, 2")),
            TTransferFixture::Rows(*fixture.Source, QStringLiteral("select type, name from sqlite_master where name"
                                                                   " not like 'notes_%' order by 1, 2")));
    }

    void AnAbortStillEndsTheScript()
    {
        TScriptFixture fixture;
        fixture.Options().SetIncludeComments(true);
        // Asks for the abort as soon as the buffer holds a first INSERT, which is the row of the
        // virtual table. The ordinary tables are still to come at that point.
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            aborted = fixture.Buffer.data().contains("INSERT INTO");
        };
        const QString script = fixture.Script();
        QCOMPARE(fixture.Completed, 1);
        QVERIFY(
            script.endsWith(QStringLiteral("/* Commit transaction */\r\nCOMMIT;\r\n\r\n/* Enable foreign keys */\r\n"
                                           "PRAGMA foreign_keys = on;\r\n")));
        // The shortened script must still be a valid one: the transaction it opened is committed
        // and nothing in it fails to load.
        QCOMPARE(fixture.RunWithShell(script.toUtf8()), QString());
    }

    void AFailingStreamEndsTheRun()
    {
        // Adds the numbers 1 to 300 to the table empty. At roughly 50 bytes for each INSERT line
        // that makes some 15,000 bytes, far more than the device takes, so the failure comes while
        // rows are being written.
        TScriptFixture fixture(SmallDatabase +
                               QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                              "where i < 300) insert into empty select i from n;"));
        TFailingDevice device(4000);
        fixture.Service.SetDestStream(&device);
        try {
            // The failure must reach the caller as an exception and also the error handler, once
            // and with the same message. QFAIL is reached only if nothing was thrown.
            fixture.Service.Execute();
            QFAIL("the failing stream raised nothing");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Could not write the script: disk full"));
        }
        QCOMPARE(fixture.Errors, QStringList{QStringLiteral("Could not write the script: disk full")});
        QCOMPARE(fixture.Completed, 0);
        // The lower limit shows that the script was passed on as it grew until the device was
        // full. The device must not have taken more than its 4000 bytes.
        QVERIFY(device.Written.size() <= 4000 && device.Written.size() > 3000);
    }
};

// Runs without a GUI application. The moc file is included below because the class with Q_OBJECT
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TSQLiteToSQLiteScriptTest)
#include "TSQLiteToSQLiteScriptTest.moc"
