/*
 * Runs real command-line programs through CaptureConsoleOutput and GetConsoleOutput and compares
 * the text that comes back. The data rows cover argument passing, merged standard error and a
 * failed start; two further tests cover large output and cancelling. Programs such as printf, sh,
 * seq and sleep must be present on the machine that runs the tests.
 */
#include "foundation/ConsoleOutput.h"

#include <QTest>

using namespace Tallowin;

class ConsoleOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CapturesWhatTheProgramWrites_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("output");
        QTest::newRow("arguments passed as they are")
            << "printf" << QStringList{"%s|%s", "a b; echo injected $(id)", "\"quoted\" `x`"} << true
            << "a b; echo injected $(id)|\"quoted\" `x`";
        QTest::newRow("standard error merged, failing exit code")
            << "sh" << QStringList{"-c", "echo out; echo err >&2; exit 3"} << true << "out\nerr\n";
        // cat without arguments copies its input until end of file, so this row ends with empty
        // output only if the child meets end of file at once.
        QTest::newRow("no standard input") << "cat" << QStringList{} << true << "";
        QTest::newRow("UTF-8 text") << "printf" << QStringList{"%s", "Grüße"} << true << "Grüße";
        QTest::newRow("program that does not exist")
            << "/nonexistent/tallowin-no-such-program" << QStringList{"x"} << false << "";
    }
    void CapturesWhatTheProgramWrites()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, started);
        QFETCH(QString, output);
        QByteArray captured;
        const bool ok =
            CaptureConsoleOutput(program, arguments, [&captured](const QByteArray &chunk) { captured += chunk; });
        // The result tells whether the program started, not how it ended: the row with exit code 3
        // still expects true.
        QCOMPARE(ok, started);
        QCOMPARE(QString::fromUtf8(captured), output);
        QCOMPARE(GetConsoleOutput(program, arguments), output);
    }

    void DeliversLargeOutputInBoundedChunksInOrder()
    {
        QList<qsizetype> sizes;
        QByteArray captured;
        QVERIFY(CaptureConsoleOutput(QStringLiteral("seq"), {QStringLiteral("1"), QStringLiteral("60000")},
                                     [&](const QByteArray &chunk) {
                                         sizes.append(chunk.size());
                                         captured += chunk;
                                     }));
        QByteArray expected;
        for (int i = 1; i <= 60000; ++i)
            expected += QByteArray::number(i) + '\n';
        // The expected text has 18 + 270 + 3600 + 45000 + 300006 = 348894 bytes, grouped by
        // numbers of one to five digits.
        QVERIFY(expected.size() > 250000);
        QCOMPARE(captured.size(), expected.size());
        QVERIFY(captured == expected);
        for (qsizetype size : sizes)
            QVERIFY(size > 0 && size <= ConsoleChunkSize);
    }

    void StopsTheProgramWhenCancelled()
    {
        QElapsedTimer clock;
        clock.start();
        int asked = 0;
        QVERIFY(CaptureConsoleOutput(QStringLiteral("sleep"), {QStringLiteral("30")}, {},
                                     [&asked] { return ++asked >= 3; }));
        // The callback first returns true on its third call, so a count of 3 also shows that it is
        // not asked again afterwards.
        QCOMPARE(asked, 3);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(ConsoleOutputTest)
#include "ConsoleOutputTest.moc"
