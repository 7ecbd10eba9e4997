// The compiler against a native Pascal compiler: programs of the subset both dialects share must be accepted
// by both, and programs with one fault each rejected by both.
#include "PSTestLibrary.h"
#include "platform/pascalscript/TPSCompiler.h"

#include <QStandardPaths>
#include <QTest>

using namespace Tallowin;

class TPSCompilerOracleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void AgreesWithTheNativeCompiler_data();
    void AgreesWithTheNativeCompiler();

private:
    QString FFpc;
};

void TPSCompilerOracleTest::initTestCase()
{
    FFpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    QVERIFY2(!FFpc.isEmpty(), "fpc is missing: run scripts/install-deps.sh");
}

void TPSCompilerOracleTest::AgreesWithTheNativeCompiler_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const auto valid = PSTest::ReadCorpus(QStringLiteral("oracle/valid.pas"));
    const auto invalid = PSTest::ReadCorpus(QStringLiteral("oracle/invalid.pas"));
    QVERIFY(valid.size() >= 80);
    QVERIFY(invalid.size() >= 40);
    for (const auto &p : valid)
        QTest::newRow(qPrintable(QStringLiteral("valid: ") + p.first)) << p.second << true;
    for (const auto &p : invalid)
        QTest::newRow(qPrintable(QStringLiteral("fault: ") + p.first)) << p.second << false;
}

void TPSCompilerOracleTest::AgreesWithTheNativeCompiler()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    TPSCompiler c;
    c.OnCompileImport = [](TPSCompiler &self) { PSTest::RegisterStandIns(self); };
    c.OnCompile = [](TPSCompiler &self) {
        PSTest::RegisterPrinting(self);
        self.AddFunction(QStringLiteral("function Format(const Format: string; const Args: array of const): string;"));
    };
    const bool ours = c.Compile(text);
    const PSTest::TFpcResult theirs = PSTest::CompileWithFpc(FFpc, text, false);
    QString ourError;
    int ourRow = 0;
    for (const TPSMessage &m : c.Messages())
        if (m.Kind == TPSMessageKind::Error) {
            ourError = m.ToString();
            ourRow = m.Pos.Row;
        }
    if (valid) {
        QVERIFY2(ours, qPrintable(ourError));
        QVERIFY2(theirs.Accepted, qPrintable(theirs.FirstError));
        return;
    }
    QVERIFY2(!ours, "accepted by this kit");
    QVERIFY2(!theirs.Accepted, "accepted by fpc");
    if (ourRow != theirs.Row)
        qInfo("first error on row %d here (%s), on row %d in fpc (%s)", ourRow, qPrintable(ourError), theirs.Row,
              qPrintable(theirs.FirstError));
}

QTEST_GUILESS_MAIN(TPSCompilerOracleTest)
#include "TPSCompilerOracleTest.moc"
