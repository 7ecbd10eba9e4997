#include "foundation/BusyCursor.h"
#include "maintenance/DbPropertiesTestSupport.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"

#include <QRegularExpression>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

Q_DECLARE_METATYPE(Tallowin::TMsgDlgType)

namespace {

/// Selects the schema's row of the schema grid.
void SelectSchema(TDbPropertiesFixture &fixture, const QString &schema)
{
    int row = 0;
    for (const DbProperties::TDbItem *item : fixture.Model->DbItems()) {
        ++row;
        if (item->Database() == schema)
            fixture.Model->DbDataSet()->SetRecNo(row);
    }
    QCOMPARE(fixture.Model->DbDataSet()->CurrentItem()->Database(), schema);
}

QString Value(TDbPropertiesFixture &fixture, const QString &sql)
{
    return fixture.Database->GetStringValue(sql);
}

} // namespace

class TTallowinDbPropertiesCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InstallDbPropertiesServices();
        SetBusyCursorHook(
            [this](bool busy) { CursorLog.append(busy ? QStringLiteral("busy") : QStringLiteral("back")); });
    }
    void init() { CursorLog.clear(); }

    void AnalyzeAnalyzesOnlyTheSelectedSchema_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("main") << "main";
        QTest::newRow("attached") << "aux";
    }
    void AnalyzeAnalyzesOnlyTheSelectedSchema()
    {
        QFETCH(QString, schema);
        TDbPropertiesFixture fixture(
            QStringLiteral("create table a(x); create index ia on a(x); insert into a values (1)"));
        const QString other =
            fixture.MakeFile(QStringLiteral("other.db"),
                             QStringLiteral("create table o(z); create index io on o(z); insert into o values (1)"));
        fixture.Database->Execute(QStringLiteral("attach '%1' as aux").arg(other));
        fixture.Show();
        SelectSchema(fixture, schema);
        CursorLog.clear();
        fixture.Model->Analyze(nullptr);

        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text,
                 "Analyze completed OK.\r\n\r\nQuery plans for " + schema + " now use the statistics in sqlite_stat1.");
        QCOMPARE(fixture.Ui->Messages[0].Type, TMsgDlgType::mtInformation);
        for (const QString &name : {QStringLiteral("main"), QStringLiteral("aux")})
            QCOMPARE(Value(fixture, "select count(*) from " + name + ".sqlite_master where name = 'sqlite_stat1'"),
                     name == schema ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(CursorLog.first(), QStringLiteral("busy"));
        QCOMPARE(CursorLog.last(), QStringLiteral("back"));
        QCOMPARE(BusyCursorDepth(), 0);
    }

    void OptimizeNamesWhatItAnalyzed_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a query on an indexed column")
            << true << "Optimize completed OK.\r\n\r\nIt analyzed:\r\n  ANALYZE \"main\".\"t\"\r\n";
        QTest::newRow("fresh connection") << false << "Optimize completed OK.\r\n\r\nNothing needed analyzing.";
    }
    void OptimizeNamesWhatItAnalyzed()
    {
        QFETCH(bool, query);
        QFETCH(QString, expected);
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a, b); create index ia on t(a);"
                                                    "with recursive r(x) as (select 1 union all select x + 1 from r "
                                                    "where x < 100) insert into t select x, x from r;"));
        fixture.Show();
        if (query)
            QCOMPARE(Value(fixture, QStringLiteral("select b from t where a = 5")), QStringLiteral("5"));
        fixture.Model->Optimize(nullptr);
        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text, expected);
        QCOMPARE(Value(fixture, QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")),
                 query ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void IncrementalVacuumReturnsEveryFreePage_data()
    {
        QTest::addColumn<QString>("setupSQL");
        QTest::addColumn<QString>("expected");
        QTest::newRow("250 free pages") << "pragma page_size = 4096; pragma auto_vacuum = 2; create table t(b);"
                                           "insert into t values (zeroblob(1023000)); delete from t;"
                                        << "250 free pages were returned to the file system.";
        QTest::newRow("none") << "pragma auto_vacuum = 2; create table t(b)"
                              << "There were no free pages to reclaim.";
    }
    void IncrementalVacuumReturnsEveryFreePage()
    {
        QFETCH(QString, setupSQL);
        QFETCH(QString, expected);
        TDbPropertiesFixture fixture(setupSQL);
        fixture.Show();
        QVERIFY(fixture.Model->CanIncrementalVacuum());
        fixture.Model->IncrementalVacuum(nullptr);
        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text, expected);
        QCOMPARE(Value(fixture, QStringLiteral("pragma freelist_count")), QStringLiteral("0"));
    }

    void CheckpointReportsTheLog_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Tallowin::TMsgDlgType>("type");
        const QString empty = QStringLiteral("^Checkpoint completed OK\\.\\r\\n\\r\\nThe write-ahead log is empty\\.$");
        const QString done = QStringLiteral("^Checkpoint completed OK\\.\\r\\n\\r\\nThe write-ahead log held "
                                            "([1-9]\\d*) pages and (\\1) of them were written back\\.$");
        const QString warning =
            QStringLiteral("^The checkpoint could not finish -- another connection is reading the database\\.\\r\\n"
                           "\\r\\n(\\d+) of the log's ([1-9]\\d*) pages were written back\\. Try again when the "
                           "database is idle\\.$");
        const auto info = TMsgDlgType::mtInformation;
        QTest::newRow("empty log") << true << false << false << "PASSIVE" << empty << info;
        QTest::newRow("written back, passive") << true << true << false << "PASSIVE" << done << info;
        QTest::newRow("written back, restart") << true << true << false << "RESTART" << done << info;
        // TRUNCATE reports the log it emptied as 0 pages.
        QTest::newRow("written back, truncate") << true << true << false << "TRUNCATE" << empty << info;
        QTest::newRow("reader, passive") << true << true << true << "PASSIVE" << warning << TMsgDlgType::mtWarning;
        QTest::newRow("reader, full") << true << true << true << "FULL" << warning << TMsgDlgType::mtWarning;
        QTest::newRow("not in WAL mode") << false << true << false << "RESTART" << empty << info;
    }
    void CheckpointReportsTheLog()
    {
        QFETCH(bool, wal);
        QFETCH(bool, write);
        QFETCH(bool, reader);
        QFETCH(QString, mode);
        QFETCH(QString, pattern);
        QFETCH(Tallowin::TMsgDlgType, type);
        TDbPropertiesFixture fixture(wal ? QStringLiteral("pragma journal_mode = wal; create table t(a)")
                                         : QStringLiteral("create table t(a)"));
        fixture.Database->Execute(QStringLiteral("pragma busy_timeout = 0"));
        fixture.Show();
        QCOMPARE(fixture.Model->CanCheckpoint(), wal);
        TTestSQLiteConnection snapshot(fixture.FileName);
        if (reader)
            QCOMPARE(snapshot.Exec(QStringLiteral("begin; select count(*) from t")), QString());
        if (write)
            fixture.Database->Execute(QStringLiteral("insert into t values (1); insert into t values (2)"));
        if (mode == QLatin1String("PASSIVE"))
            fixture.Model->CheckpointPassive(nullptr);
        else if (mode == QLatin1String("FULL"))
            fixture.Model->CheckpointFull(nullptr);
        else if (mode == QLatin1String("RESTART"))
            fixture.Model->CheckpointRestart(nullptr);
        else
            fixture.Model->CheckpointTruncate(nullptr);

        QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(fixture.Ui->Messages[0].Text);
        QVERIFY2(match.hasMatch(), qPrintable(fixture.Ui->Messages[0].Text));
        if (reader)
            QVERIFY(match.captured(1).toInt() < match.captured(2).toInt());
        QCOMPARE(fixture.Ui->Messages[0].Type, type);
    }

    void FailingStatementReachesOnlyTheHandler()
    {
        TDbPropertiesFixture fixture;
        const QString other = fixture.MakeFile(QStringLiteral("other.db"), QStringLiteral("create table o(z)"));
        fixture.Database->Execute(QStringLiteral("attach '%1' as aux").arg(other));
        fixture.Show();
        SelectSchema(fixture, QStringLiteral("aux"));
        fixture.Database->Execute(QStringLiteral("detach aux"));
        // The schema model refreshes under the busy cursor, after the failure.
        QList<int> refreshDepths;
        fixture.Metadata->AfterRefresh = [&refreshDepths](QObject *) { refreshDepths.append(BusyCursorDepth()); };
        CursorLog.clear();
        fixture.Model->Analyze(nullptr);

        QCOMPARE(fixture.Errors.size(), 1);
        QVERIFY2(fixture.Errors[0].contains(QStringLiteral("aux")), qPrintable(fixture.Errors[0]));
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QCOMPARE(refreshDepths.size(), 1);
        QVERIFY(refreshDepths[0] >= 1);
        QCOMPARE(CursorLog.first(), QStringLiteral("busy"));
        QCOMPARE(CursorLog.last(), QStringLiteral("back"));
        QCOMPARE(BusyCursorDepth(), 0);
    }

    void NothingRunsWithoutASchemaModelOrConnection_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("no schema model") << false;
        QTest::newRow("schema model without connection") << true;
    }
    void NothingRunsWithoutASchemaModelOrConnection()
    {
        QFETCH(bool, model);
        TDbPropertiesFixture fixture;
        TDLSQLiteMetadata unconnected;
        if (model)
            fixture.Model->SetMetadata(&unconnected);
        Settle();
        CursorLog.clear();
        TTallowinDbPropertiesViewModel &vm = *fixture.Model;
        for (void (TTallowinDbPropertiesViewModel::*command)(QObject *) :
             {&TTallowinDbPropertiesViewModel::Analyze, &TTallowinDbPropertiesViewModel::Optimize,
              &TTallowinDbPropertiesViewModel::IncrementalVacuum, &TTallowinDbPropertiesViewModel::CheckpointPassive,
              &TTallowinDbPropertiesViewModel::CheckpointFull, &TTallowinDbPropertiesViewModel::CheckpointRestart,
              &TTallowinDbPropertiesViewModel::CheckpointTruncate})
            (vm.*command)(nullptr);
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QVERIFY(fixture.Ui->Inputs.isEmpty());
        QVERIFY(fixture.Errors.isEmpty());
        QVERIFY(CursorLog.isEmpty());
        fixture.Model->SetMetadata(nullptr);
    }

private:
    QStringList CursorLog;
};

QTEST_GUILESS_MAIN(TTallowinDbPropertiesCommandsTest)
#include "TTallowinDbPropertiesCommandsTest.moc"
