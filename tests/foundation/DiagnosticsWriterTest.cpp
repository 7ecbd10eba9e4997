/*
 * Checks how text reaches the diagnostics log, through the ordinary append calls and through
 * TRawLine, which builds a line piece by piece and writes it itself. Both write to the path given
 * to SetDiagnosticsLogPath, which is process-wide state: init points it into a fresh temporary
 * folder and cleanup clears it. The tests then read the file back as bytes, so encoding and line
 * ends count.
 */
#include "foundation/DiagnosticsWriter.h"

#include "foundation/DiagnosticsWriter_p.h"
#include "foundation/TTestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using Tallowin::Test::ReadFile;

class DiagnosticsWriterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FLogPath = FFolder->filePath(QStringLiteral("run.log"));
        SetDiagnosticsLogPath(FLogPath);
    }

    void cleanup()
    {
        // The path is cleared before the folder goes, so it never points into a deleted folder.
        SetDiagnosticsLogPath(QString());
        FFolder.reset();
    }

    void AppendsUtf8KeepingEarlierContent()
    {
        QFile file(FLogPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before\r\n");
        file.close();

        // AppendLogLine adds CR LF and AppendToLog adds nothing, so "raw" ends the file without a
        // line end.
        AppendLogLine(QStringLiteral("Übung"));
        AppendToLog(QStringLiteral("raw"));
        QCOMPARE(ReadFile(FLogPath), QByteArray("before\r\n") + QStringLiteral("Übung\r\nraw").toUtf8());
    }

    void WritesNothingWithoutPathOrText()
    {
        // Empty text must not even create the file.
        AppendToLog(QString());
        QVERIFY(!QFileInfo::exists(FLogPath));
        SetDiagnosticsLogPath(QString());
        AppendLogLine(QStringLiteral("lost"));
        QVERIFY(!QFileInfo::exists(FLogPath));
    }

    void FailuresAreSwallowed()
    {
        // The parent folders don't exist. The call must neither throw nor create them.
        SetDiagnosticsLogPath(FFolder->filePath(QStringLiteral("missing/folder/run.log")));
        AppendLogLine(QStringLiteral("lost"));
        QVERIFY(!QFileInfo::exists(FFolder->filePath(QStringLiteral("missing"))));
    }

    void TimestampsUseFixedSeparators()
    {
        const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  $"));
        QVERIFY(shape.match(DiagnosticsTimestamp()).hasMatch());

        // The signal-safe form gives the same local time as the ordinary one.
        const QDateTime before = QDateTime::currentDateTime();
        Diagnostics::TRawLine line;
        line.AddTimestamp();
        const QDateTime after = QDateTime::currentDateTime();
        const QString raw = QString::fromLatin1(line.Data(), static_cast<qsizetype>(line.Length()));
        QVERIFY2(shape.match(raw).hasMatch(), qPrintable(raw));
        // Trimming removes the two closing blanks, which the parse format does not contain.
        const QDateTime parsed = QDateTime::fromString(raw.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The stamp must lie between the two clock readings, with one millisecond of slack on
        // either side.
        QVERIFY2(parsed >= before.addMSecs(-1) && parsed <= after.addMSecs(1), qPrintable(raw));
    }

    void RawLineFormatsNumbers_data()
    {
        QTest::addColumn<quint64>("hexValue");
        QTest::addColumn<int>("digits");
        QTest::addColumn<qint64>("decimal");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fault code") << quint64(0xC00000FD) << 8 << qint64(4711) << "C00000FD 4711";
        // The digit count is a width filled with zeros: 7F12AB has six digits and gets ten zeros
        // in front.
        QTest::newRow("padded address") << quint64(0x7F12AB) << 16 << qint64(0) << "00000000007F12AB 0";
        QTest::newRow("full width") << quint64(0xFFFFFFFFFFFFFFFF) << 16 << qint64(-12) << "FFFFFFFFFFFFFFFF -12";
        QTest::newRow("zero") << quint64(0) << 1 << qint64(9223372036854775807) << "0 9223372036854775807";
    }

    void RawLineFormatsNumbers()
    {
        QFETCH(quint64, hexValue);
        QFETCH(int, digits);
        QFETCH(qint64, decimal);
        QFETCH(QString, expected);
        Diagnostics::TRawLine line;
        line.AddHex(hexValue, digits).Add(" ").AddDecimal(decimal);
        line.WriteLine();
        // Even after WriteLine the buffer holds the text without CR LF; the line end appears only
        // in the file.
        QCOMPARE(QString::fromLatin1(line.Data(), static_cast<qsizetype>(line.Length())), expected);
        QCOMPARE(ReadFile(FLogPath), expected.toLatin1() + "\r\n");
    }

    void RawLineCutsOverlongTextButKeepsLineEnd()
    {
        Diagnostics::TRawLine line;
        const QByteArray chunk(100, 'x');
        // Adds 4000 characters, well beyond the 2048 bytes allowed for the written line.
        for (int i = 0; i < 40; ++i) {
            line.Add(chunk.constData());
        }
        line.WriteLine();
        const QByteArray written = ReadFile(FLogPath);
        QVERIFY(written.size() <= 2048);
        // Text is cut early enough to leave room for CR LF, so the next entry starts on its own
        // line.
        QVERIFY(written.endsWith("x\r\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    QString FLogPath;
};

QTEST_GUILESS_MAIN(DiagnosticsWriterTest)
#include "DiagnosticsWriterTest.moc"
