// The run time against a native Pascal compiler: every program of the shared corpus prints the same here as
// when fpc builds and runs it.
#include "PSTestLibrary.h"
#include "platform/pascalscript/TPSExec.h"

#include <QStandardPaths>
#include <QTest>

using namespace Tallowin;

class TPSExecOracleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void PrintsWhatTheNativeBuildPrints_data();
    void PrintsWhatTheNativeBuildPrints();

private:
    QString FFpc;
};

void TPSExecOracleTest::initTestCase()
{
    FFpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    QVERIFY2(!FFpc.isEmpty(), "fpc is missing: run scripts/install-deps.sh");
}

void TPSExecOracleTest::PrintsWhatTheNativeBuildPrints_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &p : PSTest::ReadCorpus(QStringLiteral("oracle/valid.pas")))
        QTest::newRow(qPrintable(p.first)) << p.second;
}

void TPSExecOracleTest::PrintsWhatTheNativeBuildPrints()
{
    QFETCH(QString, text);
    const PSTest::TRunResult ours = PSTest::RunScript(text);
    QVERIFY2(ours.Compiled, qPrintable(ours.Output));
    QVERIFY2(ours.Ok,
             qPrintable(QStringLiteral("(%1:%2) %3").arg(ours.Error.Row).arg(ours.Error.Col).arg(ours.Error.Text)));
    const PSTest::TFpcResult theirs = PSTest::CompileWithFpc(FFpc, text, true);
    QVERIFY2(theirs.Accepted, qPrintable(theirs.FirstError));
    QCOMPARE(ours.Output, theirs.Output);
}

QTEST_GUILESS_MAIN(TPSExecOracleTest)
#include "TPSExecOracleTest.moc"
