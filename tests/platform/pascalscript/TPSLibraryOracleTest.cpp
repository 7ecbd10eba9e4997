// The built-ins, string lists and date routines against a native Pascal compiler's libraries: every program of
// the library corpus prints the same here as when fpc builds and runs it (ASCII texts, the C locale).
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

#include <QStandardPaths>
#include <QTest>

using namespace Tallowin;

class TPSLibraryOracleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void PrintsWhatTheNativeBuildPrints_data();
    void PrintsWhatTheNativeBuildPrints();

private:
    QString FFpc;
};

void TPSLibraryOracleTest::initTestCase()
{
    FFpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    QVERIFY2(!FFpc.isEmpty(), "fpc is missing: run scripts/install-deps.sh");
}

void TPSLibraryOracleTest::PrintsWhatTheNativeBuildPrints_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &p : PSTest::ReadCorpus(QStringLiteral("oracle/library.pas")))
        QTest::newRow(qPrintable(p.first)) << p.second;
}

void TPSLibraryOracleTest::PrintsWhatTheNativeBuildPrints()
{
    QFETCH(QString, text);
    PSTest::TComponentFixture f;
    const QString ours = f.Run(text);
    const PSTest::TFpcResult theirs = PSTest::CompileWithFpc(FFpc, text, true);
    QVERIFY2(theirs.Accepted, qPrintable(theirs.FirstError));
    QVERIFY(!theirs.Output.isEmpty());
    QCOMPARE(ours, theirs.Output);
}

QTEST_GUILESS_MAIN(TPSLibraryOracleTest)
#include "TPSLibraryOracleTest.moc"
