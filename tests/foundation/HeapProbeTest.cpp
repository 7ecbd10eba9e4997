/*
 * Checks how the probe sizes its quarantine, what it logs in a build without AddressSanitizer, and
 * how code addresses become text. The log path and the code locator are shared by the whole
 * process, so the cases set what they need and the cleanup puts both back. No memory is misused
 * here, so everything runs in the test process itself.
 */
#include "foundation/HeapProbe.h"

#include "foundation/DiagnosticsWriter.h"
#include "foundation/TTestFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Tallowin;
using Tallowin::Test::ReadFile;

namespace {

// Kept out of line so that the function has code and an address of its own in this executable.
__attribute__((noinline)) int SomeTestFunction(int value)
{
    return value + 1;
}

// A locator that knows no address, which has to be told apart from having no locator.
QString Silent(const void *)
{
    return QString();
}

} // namespace

class HeapProbeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        SetCodeLocator(&LocateCodeAddress);
        SetDiagnosticsLogPath(QString());
    }

    void SizesTheQuarantine_data()
    {
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<quint32>("size");
        // A request of 1 or less means the default of 16384. Larger ones are rounded up to a power
        // of two and capped at 16777216.
        QTest::newRow("1") << qint64(1) << quint32(16384);
        QTest::newRow("0, not a number") << qint64(0) << quint32(16384);
        QTest::newRow("negative") << qint64(-5) << quint32(16384);
        QTest::newRow("2") << qint64(2) << quint32(2);
        QTest::newRow("100,000") << qint64(100000) << quint32(131072);
        QTest::newRow("power of two") << qint64(65536) << quint32(65536);
        QTest::newRow("50,000,000") << qint64(50000000) << quint32(16777216);
        // The low 32 bits of this value are all zero, so the cap has to be applied before the
        // number is narrowed.
        QTest::newRow("far above the largest") << (qint64(1) << 40) << quint32(16777216);
    }
    void SizesTheQuarantine()
    {
        QFETCH(qint64, requested);
        QFETCH(quint32, size);
        QCOMPARE(HeapProbeQuarantineSize(requested), size);
    }

    void SaysOnceThatThisBuildHasNoProbe()
    {
        if (IsHeapProbeAvailable()) {
            QSKIP("this build carries AddressSanitizer");
        }
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("run.log"));
        SetDiagnosticsLogPath(log);
        qputenv("QELT_HEAP_PROBE", " abc ");
        InitializeHeapProbe();
        // A second attempt in the same run must not add a second line; the pattern below spans the
        // whole log and allows just one.
        ArmHeapProbe(1);
        qunsetenv("QELT_HEAP_PROBE");
        const QString text = QString::fromUtf8(ReadFile(log));
        const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  heap probe not available: this build "
                           "has no AddressSanitizer \\(configure with -DTALLOWIN_ASAN=ON\\)\r\n$"));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!IsHeapProbeArmed());
        // The self test does nothing without a probe.
        RunHeapProbeSelfTest();
        QCOMPARE(QString::fromUtf8(ReadFile(log)), text);
    }

    void DescribesCodeAddressesThroughTheLocator()
    {
        QCOMPARE(SomeTestFunction(1), 2);
        const void *address = reinterpret_cast<const void *>(&SomeTestFunction);
        const QString described = DescribeCodeAddress(address);
        // Exactly two blanks of indent are wanted, which is why a third is ruled out.
        QVERIFY2(described.startsWith(QStringLiteral("  ")) && !described.startsWith(QStringLiteral("   ")),
                 qPrintable(described));
        QVERIFY2(described.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 qPrintable(described));
        QCOMPARE(described, QStringLiteral("  ") + LocateCodeAddress(address));
        SetCodeLocator(&Silent);
        // An empty answer gives an empty text, without the indent, so callers can test for it.
        QCOMPARE(DescribeCodeAddress(address), QString());
        SetCodeLocator(nullptr);
        QCOMPARE(DescribeCodeAddress(address), QString());
    }
};

QTEST_GUILESS_MAIN(HeapProbeTest)
#include "HeapProbeTest.moc"
