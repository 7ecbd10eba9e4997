// The compiler against a native Pascal compiler: programs of the subset both dialects share must be accepted
// by both, and programs with one fault each rejected by both.
#include "PSTestLibrary.h"
#include "platform/pascalscript/TPSCompiler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

struct TOracleResult
{
    bool Accepted = false;
    QString FirstError;
    int Row = 0;
};

// Compiles without assembling or linking: enough for the other compiler to accept or reject the text.
TOracleResult CompileWithFpc(const QString &fpc, const QString &text)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pas"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(fpc, {QStringLiteral("-s"), QStringLiteral("-FE") + dir.path(), QStringLiteral("-FU") + dir.path(),
                  QStringLiteral("p.pas")});
    p.waitForFinished(60000);
    TOracleResult r;
    r.Accepted = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    static const QRegularExpression error(QStringLiteral("^p\\.pas\\((\\d+)(?:,\\d+)?\\) (Error|Fatal): (.*)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = error.match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    if (m.hasMatch()) {
        r.Row = m.captured(1).toInt();
        r.FirstError = m.captured(3);
    }
    return r;
}

} // namespace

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
    const TOracleResult theirs = CompileWithFpc(FFpc, text);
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
