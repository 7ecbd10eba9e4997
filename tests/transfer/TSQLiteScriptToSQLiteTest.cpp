// The SQL script import on real files and databases: empty scripts, failing statements with and
// without the run's savepoint, aborts, the size at which reading goes by chunks, text that
// straddles a chunk or the reader's byte buffer, line breaks inside literals, progress, and the
// encodings of the script.
#include "transfer/TSQLiteScriptToSQLite.h"

#include "foundation/TBuffer.h"
#include "transfer/TransferTestSupport.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TPath = TSQLiteScriptToSQLite::TReadingPath;

/// A destination database, a script file and the import service between them.
struct TImportFixture
{
    TImportFixture()
    {
        Dest = OpenDatabase(Folder.filePath(QStringLiteral("dest.db")));
        Service.SetDestDatabase(Dest.get());
        Service.InitGlobalOptions();
        // The callbacks capture this, so a fixture must stay where it was built; each test makes
        // its own as a local variable.
        Service.OnProgress = [this](TDataMigrationService *, int position, int max) {
            Progress << QStringLiteral("%1/%2").arg(position).arg(max);
            Positions << position;
        };
        Service.OnTransferComplete = [this](TDataMigrationService *) { ++Completed; };
        Service.OnTransferError = [this](TDataMigrationService *, const QString &error) { Errors << error; };
    }
    /// Writes the bytes to a file and runs them; the exception's message, empty when none.
    QString Run(const QByteArray &bytes)
    {
        // Closing flushes the script to disk, and opening it again puts the position at the start.
        // The service gets a pointer to this local file, so the stream is valid only until Run
        // returns and each run sets its own.
        QFile file(Folder.filePath(QStringLiteral("script.sql")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        file.open(QIODevice::ReadOnly);
        Service.SetSourceStream(&file);
        try {
            // An aborted run raises no exception, so it returns an empty string just as a
            // successful one does.
            Service.Execute();
        } catch (const ECustomException &error) {
            return error.Message();
        }
        return {};
    }
    QStringList Rows(const QString &sql) { return TTransferFixture::Rows(*Dest, sql); }

    // Members are destroyed in reverse order, so the service goes before the database it was
    // given, and the database before the folder that holds its file.
    QTemporaryDir Folder;
    std::unique_ptr<TDLSQLiteDatabase> Dest;
    TSQLiteScriptToSQLite Service;
    QStringList Progress;
    QList<int> Positions;
    QStringList Errors;
    int Completed = 0;
};

/// A script of exactly size bytes: the statements, then a comment that fills the rest.
QByteArray PaddedScript(const QByteArray &statements, qint64 size)
{
    QByteArray script = statements + "/*";
    // Two bytes are kept back for the closing mark. With 10 bytes of statements and a size of 20,
    // the script is 12 long here, 6 bytes of filling make 18 and the mark makes 20. The size must
    // be at least that of the statements plus 4.
    script.append(QByteArray(size - script.size() - 2, 'x'));
    script.append("*/");
    return script;
}

} // namespace

class TSQLiteScriptToSQLiteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterSchemaClasses(); }

    void HasItsDefaults()
    {
        TSQLiteScriptToSQLiteOptions options;
        QVERIFY(!options.UseTransaction() && !options.HideExceptions() && !options.Encoding().has_value());
        TImportFixture fixture;
        // A bare options object starts without the transaction, but the service as the fixture
        // sets it up has it on; a test that wants none must switch it off.
        QVERIFY(fixture.Service.Options()->UseTransaction());
    }

    void AnEmptyStreamRunsNothing()
    {
        TImportFixture fixture;
        QCOMPARE(fixture.Run(QByteArray()), QString());
        QCOMPARE(fixture.Progress, QStringList());
        // An empty script still counts as a completed run.
        QCOMPARE(fixture.Completed, 1);
        QCOMPARE(fixture.Service.LastReadingPath(), TPath::Whole);
    }

    void AFailingStatementEndsTheRun_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QStringList>("tables");
        // The third statement fails. Within the savepoint a and b are rolled back, without it they
        // stay; c is missing either way because the run ends at the error.
        QTest::newRow("in the savepoint") << true << QStringList();
        QTest::newRow("without it") << false << QStringList({"a", "b"});
    }
    void AFailingStatementEndsTheRun()
    {
        QFETCH(bool, transaction);
        QFETCH(QStringList, tables);
        TImportFixture fixture;
        fixture.Service.Options()->SetUseTransaction(transaction);
        const QString error = fixture.Run("create table a(x);\ncreate table b(y);\ninsert into nowhere values(1);\n"
                                          "create table c(z);");
        QVERIFY2(error.contains(QLatin1String("no such table: nowhere")), qPrintable(error));
        QCOMPARE(fixture.Errors, QStringList{error});
        QCOMPARE(fixture.Completed, 0);
        QCOMPARE(fixture.Rows(QStringLiteral("select name from sqlite_master order by 1")), tables);
    }

    void AnAbortLeavesTheDatabaseUnchanged()
    {
        TImportFixture fixture;
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            // This turns true after the second progress report, so the run stops with two of three
            // statements done. The abort counts as completion, not as an error, and the savepoint,
            // on by default, takes back a and b.
            aborted = fixture.Progress.size() == 2;
        };
        QCOMPARE(fixture.Run("create table a(x); create table b(y); create table c(z);"), QString());
        QCOMPARE(fixture.Progress, QStringList({"1/3", "2/3"}));
        QCOMPARE(fixture.Completed, 1);
        QCOMPARE(fixture.Rows(QStringLiteral("select count(*) from sqlite_master")), QStringList{"0"});
    }

    void ReadsInChunksFromTheSizeLimitOn_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("path");
        QTest::newRow("one byte less") << TSQLiteScriptToSQLite::WholeScriptLimit - 1 << int(TPath::Whole);
        QTest::newRow("the limit") << TSQLiteScriptToSQLite::WholeScriptLimit << int(TPath::Chunked);
    }
    void ReadsInChunksFromTheSizeLimitOn()
    {
        QFETCH(qint64, size);
        QFETCH(int, path);
        TImportFixture fixture;
        QCOMPARE(fixture.Run(PaddedScript("create table a(x); insert into a values(1);", size)), QString());
        QCOMPARE(int(fixture.Service.LastReadingPath()), path);
        QCOMPARE(fixture.Rows(QStringLiteral("select x from a")), QStringList{"1"});
        // Chunked reading reports progress on a scale of 1000 instead of counting statements, and
        // it must not run backwards.
        if (path == int(TPath::Chunked)) {
            QVERIFY(std::is_sorted(fixture.Positions.cbegin(), fixture.Positions.cend()));
            QCOMPARE(fixture.Progress.last(), QStringLiteral("1000/1000"));
        }
    }

    void CompletesTextThatStraddlesAChunk()
    {
        // A statement and a character of three bytes across the first chunk's end (262,144
        // characters), a trigger body after it, and a two-byte character cut by the reader's
        // first 1 MiB byte buffer.
        QByteArray script = "create table t(a, b);\ncreate table log(v);\ninsert into t values('";
        // The text so far is ASCII, one byte a character: 65 characters, so aCount is 262,144 - 65
        // - 1 = 262,078. The euro sign then takes the last character place of the chunk, and the
        // rest of its statement falls into the next one.
        const qsizetype aCount = TSQLiteScriptToSQLite::ChunkCharacters - script.size() - 1;
        script += QByteArray(aCount, 'a');
        script += "\xE2\x82\xAC', 1);\n";
        // The semicolon inside the body must not end the statement. The trigger is created after
        // the first insert, so log receives only the 2.
        script += "create trigger t_ins after insert on t begin insert into log values(new.b); end;\n";
        script += "insert into t values('";
        // This counts bytes, so the euro sign weighs three. The first byte of the next two-byte
        // character becomes the last of the block, and its second byte opens the following block.
        const qsizetype bCount = TBuffer::BlockSize - script.size() - 1;
        script += QByteArray(bCount, 'b');
        script += "\xC3\xA9', 2);\n";
        script = PaddedScript(script, TSQLiteScriptToSQLite::WholeScriptLimit);
        TImportFixture fixture;
        QCOMPARE(fixture.Run(script), QString());
        QCOMPARE(fixture.Service.LastReadingPath(), TPath::Chunked);
        // length counts characters, so each text is one longer than its filling, however many
        // bytes the last character takes.
        QCOMPARE(fixture.Rows(QStringLiteral("select b, substr(a, -1), length(a) from t order by b")),
                 QStringList(
                     {QStringLiteral("1|\u20ac|%1").arg(aCount + 1), QStringLiteral("2|\u00e9|%1").arg(bCount + 1)}));
        QCOMPARE(fixture.Rows(QStringLiteral("select v from log")), QStringList{"2"});
    }

    void RunsTheTextAfterTheLastSemicolon()
    {
        TImportFixture fixture;
        // The insert follows the padding and has no semicolon, so it runs only if the end of the
        // input also ends a statement.
        const QByteArray script =
            PaddedScript("create table a(x);", TSQLiteScriptToSQLite::WholeScriptLimit) + "\ninsert into a values(7)";
        QCOMPARE(fixture.Run(script), QString());
        QCOMPARE(fixture.Rows(QStringLiteral("select x from a")), QStringList{"7"});
    }

    void KeepsLineBreaksInsideLiterals_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("whole") << qint64(0);
        QTest::newRow("chunked") << TSQLiteScriptToSQLite::WholeScriptLimit;
    }
    void KeepsLineBreaksInsideLiterals()
    {
        QFETCH(qint64, size);
        QByteArray script =
            "create table t(a);\r\ninsert into t values('lf\nlone'), ('cr\rlone'), ('crlf\r\nend');\r\n";
        if (size > 0)
            script = PaddedScript(script, size);
        TImportFixture fixture;
        QCOMPARE(fixture.Run(script), QString());
        // hex shows the stored bytes, so a converted line break cannot hide: the first value must
        // be 6C660A6C6F6E65, with a lone 0A.
        QCOMPARE(fixture.Rows(QStringLiteral("select hex(a) from t order by rowid")),
                 QStringList({QString::fromLatin1(QByteArray("lf\nlone").toHex().toUpper()),
                              QString::fromLatin1(QByteArray("cr\rlone").toHex().toUpper()),
                              QString::fromLatin1(QByteArray("crlf\r\nend").toHex().toUpper())}));
    }

    void AMarkWinsOverTheGivenEncoding()
    {
        TImportFixture fixture;
        fixture.Service.Options()->SetEncoding(TEncoding::UTF8());
        const QString text = QStringLiteral("create table t(a); insert into t values('\u00e9\u20ac');");
        // The bytes begin with the UTF-16LE mark although the options say UTF-8; decoding by the
        // option would garble the statements.
        QCOMPARE(fixture.Run(TEncoding::UTF16LE().Preamble() + TEncoding::UTF16LE().Encode(text)), QString());
        QCOMPARE(fixture.Rows(QStringLiteral("select a from t")), QStringList{QStringLiteral("\u00e9\u20ac")});
    }

    void ReadsTheCodePage()
    {
        TImportFixture fixture;
        fixture.Service.Options()->SetEncoding(TEncoding::Ansi());
        QCOMPARE(fixture.Run("create table t(a); insert into t values('caf\xE9');"), QString());
        QCOMPARE(fixture.Rows(QStringLiteral("select a from t")), QStringList{QStringLiteral("caf\u00e9")});
    }
};

QTEST_GUILESS_MAIN(TSQLiteScriptToSQLiteTest)
#include "TSQLiteScriptToSQLiteTest.moc"
