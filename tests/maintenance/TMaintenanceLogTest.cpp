// The lines of a repair or recover log: progress lines and placeholders replace the last line.
#include "maintenance/TMaintenanceLog.h"

#include <QTest>

using namespace Tallowin;

class TMaintenanceLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A leading backspace marks a progress line and is not kept in the text; a text of exactly one
    // blank is a placeholder. Two blanks are an ordinary line.
    void ShowsTheTextsAsTheWindowDoes_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a progress line into an empty log") << QStringList{"\bx"} << QStringList{"x"};
        QTest::newRow("a progress line replaces") << QStringList{"a", "\bb"} << QStringList{"b"};
        QTest::newRow("a placeholder is replaced") << QStringList{"a", " ", "c"} << QStringList{"a", "c"};
        QTest::newRow("a placeholder is a line") << QStringList{"a", " "} << QStringList{"a", " "};
        QTest::newRow("a progress line replaces a placeholder")
            << QStringList{"a", " ", "\bd"} << QStringList{"a", "d"};
        // The blank is appended, the first progress line takes its place and the second replaces
        // the first. The closing text is appended, since a progress line gives way only to another
        // progress line.
        QTest::newRow("progress lines replace each other, the next text follows")
            << QStringList{"Copying table t", " ", "\bCopied 1000 records.", "\bCopied 2000 records.",
                           "Records copied: 2000, skipped: 0"}
            << QStringList{"Copying table t", "Copied 2000 records.", "Records copied: 2000, skipped: 0"};
        QTest::newRow("a placeholder into an empty log") << QStringList{" ", "e"} << QStringList{"e"};
        QTest::newRow("two blanks are no placeholder") << QStringList{"a", "  ", "f"} << QStringList{"a", "  ", "f"};
    }
    void ShowsTheTextsAsTheWindowDoes()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, lines);
        TMaintenanceLog log;
        for (const QString &text : texts)
            log.Add(text);
        QCOMPARE(log.Lines(), lines);
        QCOMPARE(log.Text(), lines.join(u'\n'));
    }

    // The lines grow to "a", then "a" and a blank; b takes the place of the blank and c the place
    // of b, which leaves a and c. The first progress line counts as appended because there was
    // nothing to replace.
    void SaysWhetherItAppendedOrReplaced()
    {
        TMaintenanceLog log;
        QCOMPARE(log.Add(QStringLiteral("\ba")), TMaintenanceLog::TChange::Appended);
        QCOMPARE(log.Add(QStringLiteral(" ")), TMaintenanceLog::TChange::Appended);
        QCOMPARE(log.Add(QStringLiteral("b")), TMaintenanceLog::TChange::Replaced);
        QCOMPARE(log.Add(QStringLiteral("\bc")), TMaintenanceLog::TChange::Replaced);
        QCOMPARE(log.Count(), 2);
        log.Clear();
        QVERIFY(log.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TMaintenanceLogTest)
#include "TMaintenanceLogTest.moc"
