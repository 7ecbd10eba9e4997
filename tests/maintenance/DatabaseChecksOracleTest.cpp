// Random small schemas, each left healthy or damaged in one index or one foreign key: a healthy
// schema gives no missing entry and no broken key, and every damage is reported against the
// index or the table it was done to.
#include "MaintenanceTestSupport.h"
#include "maintenance/TForeignKeyChecker.h"
#include "maintenance/TIndexChecker.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Runs both checkers over 200 seeded databases. Generate turns a seed into the schema SQL, a kind
// of damage and the statement that causes it; the test slot runs that SQL, applies the statement,
// and only then opens the file for TIndexChecker and TForeignKeyChecker. Index damage goes through
// HideIndexWhile, orphan rows through a plain RawExec. The problems found are folded into flags
// and judged by the kind of damage.
enum class TDamage { Healthy, StaleEntries, MissingEntries, OrphanRows };

struct TGeneratedSchema
{
    QString SQL;
    QString Index;
    TDamage Damage = TDamage::Healthy;
    // Run after SQL on a separate call; stays empty for a healthy schema.
    QString ChangeSQL;
};

// The result depends on the seed alone, so a seed from a failure message rebuilds its schema.
// Adding, removing or reordering a draw changes what the later draws give.
TGeneratedSchema Generate(quint32 seed)
{
    QRandomGenerator random(seed);
    TGeneratedSchema schema;
    const bool withoutRowid = random.bounded(2) == 1;
    // SQLite refuses a WITHOUT ROWID table that has no primary key, so that choice forces the key
    // and skips the second draw.
    const bool compositeKey = withoutRowid || random.bounded(2) == 1;
    QString columns = QStringLiteral("k1 integer not null, k2 integer not null, a, b, pid references p(id)");
    if (compositeKey)
        columns += QStringLiteral(", primary key (k1, k2)");
    schema.SQL = QStringLiteral("create table p(id integer primary key);"
                                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20)"
                                " insert into p select i from n;"
                                "create table c(%1)%2;")
                     .arg(columns, withoutRowid ? QStringLiteral(" without rowid") : QString());
    const QStringList indexes = {
        QStringLiteral("create index ci on c(a)"), QStringLiteral("create index ci on c(a, b desc)"),
        QStringLiteral("create index ci on c(a) where a > 3"), QStringLiteral("create index ci on c(lower(b))")};
    schema.SQL += indexes.at(random.bounded(int(indexes.size()))) + u';';
    schema.SQL += QStringLiteral("create index cb on c(b);");
    const int rows = 10 + random.bounded(40);
    // QString::arg leaves a doubled percent sign as it is, so the replace turns it into SQL's
    // modulo operator. The pid values run from 1 to 20, all present in p.
    schema.SQL += QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                                 " insert into c select i, i %% 3, i * 7 %% 11, 's' || i, i %% 20 + 1 from n;")
                      .arg(rows)
                      .replace(QStringLiteral("%%"), QStringLiteral("%"));
    // The cast relies on TDamage having four values counted from 0; a new kind needs a larger
    // bound.
    schema.Damage = TDamage(random.bounded(4));
    schema.Index = QStringLiteral("ci");
    // Rows with a > 3, so that a partial index holds them too.
    switch (schema.Damage) {
    case TDamage::Healthy:
        break;
    case TDamage::StaleEntries:
        // Even the smallest case deletes something: with 10 rows and divisor 4, row 4 has a = 28 %
        // 11 = 6 and goes, while row 8 has a = 1 and stays.
        schema.ChangeSQL = QStringLiteral("delete from c where a > 3 and k1 %% %1 = 0").arg(2 + random.bounded(3));
        schema.ChangeSQL.replace(QStringLiteral("%%"), QStringLiteral("%"));
        break;
    case TDamage::MissingEntries:
        // Key 1000 lies above the at most 49 generated rows, and pid 1 exists in p, so only the
        // index is damaged.
        schema.ChangeSQL = QStringLiteral("insert into c values (1000, 0, 9, 'new', 1)");
        break;
    case TDamage::OrphanRows:
        // p ends at 20, so 99 has no parent row.
        schema.ChangeSQL = QStringLiteral("insert into c values (2000, 0, 1, 'orphan', 99)");
        break;
    }
    return schema;
}

} // namespace

class DatabaseChecksOracleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ReportsEveryDamageAndNothingElse()
    {
        QTemporaryDir dir;
        for (quint32 seed = 1; seed <= 200; ++seed) {
            const TGeneratedSchema schema = Generate(seed);
            const QString file = dir.filePath(QStringLiteral("oracle%1.db").arg(seed));
            RawExec(file, schema.SQL);
            if (schema.Damage == TDamage::StaleEntries || schema.Damage == TDamage::MissingEntries)
                HideIndexWhile(file, schema.Index, schema.ChangeSQL);
            else if (schema.Damage == TDamage::OrphanRows)
                RawExec(file, schema.ChangeSQL);
            auto db = OpenDatabase(file);
            TIndexChecker indexChecker(*db);
            indexChecker.Execute();
            TForeignKeyChecker keyChecker(*db);
            keyChecker.Execute();

            bool indexNamed = false;
            bool missingEntry = false;
            for (const auto &problem : indexChecker.Problems()) {
                indexNamed = indexNamed || problem->IndexName() == schema.Index;
                // Counts every kind of problem except an index that was not checked, which a
                // healthy schema may therefore report without failing.
                missingEntry = missingEntry || problem->Kind() != TIndexProblemKind::ipkNotChecked;
            }
            bool childNamed = false;
            for (const auto &problem : keyChecker.Problems())
                childNamed = childNamed || problem->TableName() == QStringLiteral("c");

            const QByteArray context =
                QStringLiteral("seed %1: %2 %3").arg(seed).arg(schema.SQL, schema.ChangeSQL).toUtf8();
            switch (schema.Damage) {
            case TDamage::Healthy:
                QVERIFY2(!missingEntry, context.constData());
                QVERIFY2(keyChecker.Problems().empty(), context.constData());
                break;
            // Neither change breaks a reference: deleting from c removes child rows only, and the
            // inserted row has a parent.
            case TDamage::StaleEntries:
            case TDamage::MissingEntries:
                QVERIFY2(indexNamed, context.constData());
                QVERIFY2(keyChecker.Problems().empty(), context.constData());
                break;
            case TDamage::OrphanRows:
                QVERIFY2(!missingEntry, context.constData());
                QVERIFY2(childNamed, context.constData());
                break;
            }
        }
    }
};

QTEST_GUILESS_MAIN(DatabaseChecksOracleTest)
#include "DatabaseChecksOracleTest.moc"
