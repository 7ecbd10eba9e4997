/*
 * Checks the text table returned by CreateRecordSet: columns come first through AddField, then
 * Append adds rows, then values are read and written by position or by column name. That order is
 * a rule of the set, since AddField is refused once a row exists and Clear makes it possible
 * again. Refusals arrive as EAssertionFailed, and the tests compare the message text too.
 */
#include "sqlite/TRecordSet.h"

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QTest>

#include <functional>

using namespace Tallowin;

class TRecordSetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FindsColumnsByNameIgnoringCaseAndTakesTheFirstOfTwins();
    void AllowsColumnsOnlyWhileThereIsNoRow();
    void AppendsOneEmptyValuePerColumn();
    void RefusesPositionsAndNamesOutsideTheSet_data();
    void RefusesPositionsAndNamesOutsideTheSet();
    void ClearRemovesColumnsAndRows();
};

void TRecordSetTest::FindsColumnsByNameIgnoringCaseAndTakesTheFirstOfTwins()
{
    auto set = CreateRecordSet();
    set->AddField(QStringLiteral("name"));
    set->AddField(QStringLiteral("NAME"));
    set->Append();
    set->SetValue(0, 0, QStringLiteral("first"));
    set->SetValue(0, 1, QStringLiteral("second"));
    QCOMPARE(set->GetValueByName(0, QStringLiteral("Name")), QStringLiteral("first"));
    // The name matches both columns, and the exact spelling of the second one, yet the write goes
    // to column 0. Reading and writing by name thus pick the same twin, and column 1 is reachable
    // by position alone.
    set->SetValueByName(0, QStringLiteral("NAME"), QStringLiteral("changed"));
    QCOMPARE(set->GetValue(0, 0), QStringLiteral("changed"));
    QCOMPARE(set->GetValue(0, 1), QStringLiteral("second"));
}

void TRecordSetTest::AllowsColumnsOnlyWhileThereIsNoRow()
{
    auto set = CreateRecordSet();
    set->AddField(QStringLiteral("a"));
    set->AddField(QStringLiteral("b"));
    set->AddField(QStringLiteral("c"));
    QCOMPARE(set->GetFieldNames().size(), 3);
    set->Append();
    try {
        set->AddField(QStringLiteral("d"));
        QFAIL("a column was added to a filled set");
    } catch (const EAssertionFailed &error) {
        QCOMPARE(error.Message(), QStringLiteral("TRecordSet: Adding column is not allowed if result set not empty."));
    }
    // The refused call must leave no trace: still three columns, matching the width of the row
    // already there.
    QCOMPARE(set->GetFieldNames().size(), 3);
}

void TRecordSetTest::AppendsOneEmptyValuePerColumn()
{
    auto set = CreateRecordSet();
    set->AddField(QStringLiteral("a"));
    set->AddField(QStringLiteral("b"));
    set->Append();
    set->Append();
    QCOMPARE(set->GetRecordCount(), 2);
    QCOMPARE(set->GetRecords().at(1), QStringList({QString(), QString()}));
}

// The set under test has two rows and two columns, so 0 and 1 are the valid positions. An empty
// fieldName selects access by position; otherwise the name is used and fieldNo is ignored.
void TRecordSetTest::RefusesPositionsAndNamesOutsideTheSet_data()
{
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("fieldNo");
    QTest::addColumn<QString>("fieldName");
    QTest::newRow("negative row") << -1 << 0 << QString();
    QTest::newRow("row past the end") << 2 << 0 << QString();
    QTest::newRow("negative column") << 0 << -1 << QString();
    QTest::newRow("column past the end") << 0 << 2 << QString();
    QTest::newRow("unknown name") << 0 << 0 << QStringLiteral("missing");
    // The name resolves to column 0, so the failure must come from the row check: row 5 of 2.
    QTest::newRow("known name, row past the end") << 5 << 0 << QStringLiteral("a");
}

void TRecordSetTest::RefusesPositionsAndNamesOutsideTheSet()
{
    QFETCH(int, recNo);
    QFETCH(int, fieldNo);
    QFETCH(QString, fieldName);
    auto set = CreateRecordSet();
    set->AddField(QStringLiteral("a"));
    set->AddField(QStringLiteral("b"));
    set->Append();
    set->Append();
    // Both branches are wrapped in std::function because two lambdas have different types, which
    // the conditional operator could not bring together.
    const std::function<void()> read = fieldName.isEmpty()
                                           ? std::function<void()>([&] { set->GetValue(recNo, fieldNo); })
                                           : std::function<void()>([&] { set->GetValueByName(recNo, fieldName); });
    const std::function<void()> write =
        fieldName.isEmpty()
            ? std::function<void()>([&] { set->SetValue(recNo, fieldNo, QStringLiteral("x")); })
            : std::function<void()>([&] { set->SetValueByName(recNo, fieldName, QStringLiteral("x")); });
    // Reading and writing must be refused alike; a write outside the set may not add a row or
    // column silently.
    for (const auto &action : {read, write}) {
        try {
            action();
            QFAIL("no assertion failure");
        } catch (const EAssertionFailed &error) {
            QCOMPARE(error.Message(), QStringLiteral("Assertion failure"));
        }
    }
}

void TRecordSetTest::ClearRemovesColumnsAndRows()
{
    auto set = CreateRecordSet();
    set->AddField(QStringLiteral("a"));
    set->Append();
    set->Clear();
    QCOMPARE(set->GetRecordCount(), 0);
    QVERIFY(set->GetFieldNames().isEmpty());
    // Succeeds because Clear removed the row as well. The column "a" must not come back, and the
    // new column is the sole one.
    set->AddField(QStringLiteral("b"));
    QCOMPARE(set->GetFieldNames(), QStringList{QStringLiteral("b")});
}

QTEST_GUILESS_MAIN(TRecordSetTest)
#include "TRecordSetTest.moc"
