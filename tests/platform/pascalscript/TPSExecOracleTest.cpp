// The run time against a native Pascal compiler: every program of the shared corpus prints the same here as
// when fpc builds and runs it; so does every program of the library corpus (the built-ins, string lists and date
// routines; ASCII texts, the C locale) run through the script component.
//
// Where the two libraries knowingly differ, the corpus leaves the case out:
// - TStrings.Text ends lines with CR LF here, with the platform's LF in fpc;
// - Values[Name] := '' deletes the entry here (as Delphi does); fpc keeps "Name=";
// - MonthsBetween counts mean months of 30.4375 days here (as Delphi does); fpc counts calendar months;
// - TimeOf is encoded from the time's parts here (always the positive fraction); fpc takes Frac;
// - the conversion messages ("'12a' is not a valid integer value") and the list index message are Delphi's;
// - StrToIntDef of a number beyond Integer gives the default here; fpc wraps it.
#include "PSComponentFixture.h"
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
    void LibraryPrintsWhatTheNativeLibraryPrints_data();
    void LibraryPrintsWhatTheNativeLibraryPrints();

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

void TPSExecOracleTest::LibraryPrintsWhatTheNativeLibraryPrints_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &p : PSTest::ReadCorpus(QStringLiteral("oracle/library.pas")))
        QTest::newRow(qPrintable(p.first)) << p.second;
}

void TPSExecOracleTest::LibraryPrintsWhatTheNativeLibraryPrints()
{
    QFETCH(QString, text);
    PSTest::TComponentFixture f;
    const QString ours = f.Run(text);
    const PSTest::TFpcResult theirs = PSTest::CompileWithFpc(FFpc, text, true);
    QVERIFY2(theirs.Accepted, qPrintable(theirs.FirstError));
    QVERIFY(!theirs.Output.isEmpty());
    QCOMPARE(ours, theirs.Output);
}

QTEST_GUILESS_MAIN(TPSExecOracleTest)
#include "TPSExecOracleTest.moc"
