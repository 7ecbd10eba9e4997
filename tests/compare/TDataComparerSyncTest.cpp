#include "DataCompareTestSupport.h"
#include "compare/TDataComparer.h"
#include "foundation/ECustomException.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QString Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// --- the corpus of the sqldiff oracle ---

/// One table pair of the corpus: its schema on each side and its rows as SQL.
struct TCorpusTable
{
    QString LeftSQL;
    QString RightSQL;
    /// ADD COLUMN statements that give the right the left's columns to fill.
    QString FillSQL;
};

class TCorpusWriter
{
public:
    explicit TCorpusWriter(quint32 seed) : FRandom(seed) {}

    /// A value of the column's kind, sometimes NULL.
    QString Value(const QString &kind)
    {
        if (FRandom.bounded(8) == 0)
            return QStringLiteral("NULL");
        if (kind == u"integer")
            return QString::number(FRandom.bounded(-1000, 1000) * (FRandom.bounded(4) == 0 ? 1000003 : 1));
        if (kind == u"real") {
            static const QStringList reals{"0.1", "2.5", "-3.75", "1e300", "123456.789", "0.30000000000000004"};
            return FRandom.bounded(3) == 0 ? reals.at(FRandom.bounded(int(reals.size())))
                                           : QString::number(FRandom.bounded(100000) / 7.0, 'g', 17);
        }
        if (kind == u"blob") {
            QByteArray bytes(FRandom.bounded(0, 12), '\0');
            for (char &byte : bytes)
                byte = char(FRandom.bounded(256));
            return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
        }
        return Text();
    }

    /// A text with quotes, line breaks and other characters now and then.
    QString Text()
    {
        static const QStringList pieces{"a",  "line", " ", "it''s",  "''",    "\n", "\r\n",
                                        "\r", "\t",   "é", "x\n\ny", "\"q\"", "0"};
        QString text = QStringLiteral("'");
        const int count = FRandom.bounded(0, 5);
        for (int i = 0; i < count; ++i)
            text += pieces.at(FRandom.bounded(int(pieces.size())));
        return text + u'\'';
    }

    /// A distinct key value of the kind for the row number.
    QString Key(const QString &kind, int number) const
    {
        if (kind == u"integer")
            return QString::number(number * 3 + 1);
        return QStringLiteral("'k%1 ''%2'''").arg(number).arg(number % 7);
    }

    TCorpusTable Table(const QString &name, int shape)
    {
        // Shapes: 0 integer key, 1 text key, 2 composite key, 3 WITHOUT ROWID text key,
        // 4 integer key with columns to fill, 5 composite WITHOUT ROWID with a keyword column.
        QStringList keyKinds;
        QString tail;
        switch (shape) {
        case 0:
        case 4:
            keyKinds = {"integer"};
            break;
        case 1:
            keyKinds = {"text"};
            break;
        case 2:
            keyKinds = {"integer", "text"};
            break;
        case 3:
            keyKinds = {"text"};
            tail = QStringLiteral(" without rowid");
            break;
        default:
            keyKinds = {"text", "integer"};
            tail = QStringLiteral(" without rowid");
        }
        static const QStringList valueKinds{"integer", "real", "text", "blob"};
        QStringList columns;
        QStringList kinds;
        QStringList keyColumns;
        for (int k = 0; k < keyKinds.size(); ++k) {
            keyColumns.append(QStringLiteral("k%1").arg(k));
            columns.append(keyColumns.last() + u' ' + keyKinds.at(k).toUpper() + (shape >= 3 ? " not null" : ""));
            kinds.append(keyKinds.at(k));
        }
        const int valueCount = FRandom.bounded(1, 5);
        for (int v = 0; v < valueCount; ++v) {
            const QString kind = valueKinds.at(FRandom.bounded(int(valueKinds.size())));
            const QString column = shape == 5 && v == 0 ? QStringLiteral("[group]") : QStringLiteral("v%1").arg(v);
            columns.append(column + u' ' + kind.toUpper());
            kinds.append(kind);
        }
        const int fillCount = shape == 4 ? std::min(FRandom.bounded(1, 3), valueCount) : 0;
        QString keyClause;
        if (keyKinds.size() == 1 && keyKinds.first() == u"integer" && tail.isEmpty())
            columns.first() = QStringLiteral("k0 INTEGER PRIMARY KEY");
        else
            keyClause = QStringLiteral(", primary key (%1)").arg(keyColumns.join(QStringLiteral(", ")));
        const QStringList rightColumns = columns.mid(0, columns.size() - fillCount);
        TCorpusTable table;
        table.LeftSQL = QStringLiteral("create table %1(%2%3)%4;").arg(name, columns.join(", "), keyClause, tail);
        table.RightSQL = QStringLiteral("create table %1(%2%3)%4;").arg(name, rightColumns.join(", "), keyClause, tail);
        for (int f = 0; f < fillCount; ++f)
            table.FillSQL +=
                QStringLiteral("alter table %1 add column %2;").arg(name, columns.at(columns.size() - fillCount + f));

        // Shared rows, some changed on the right, some removed from either side, and rows of
        // each side's own.
        const int rows = FRandom.bounded(0, 25);
        for (int r = 0; r < rows + 8; ++r) {
            QStringList left;
            for (int c = 0; c < kinds.size(); ++c)
                left.append(c < keyKinds.size() ? Key(kinds.at(c), r) : Value(kinds.at(c)));
            QStringList right = left.mid(0, left.size() - fillCount);
            const int fate = r >= rows ? int(r % 2) : FRandom.bounded(6);
            if (fate == 2 && right.size() > keyKinds.size()) {
                const int changed = FRandom.bounded(int(keyKinds.size()), int(right.size()));
                right[changed] = Value(kinds.at(changed));
            }
            if (fate != 1)
                table.LeftSQL += QStringLiteral("insert into %1 values (%2);").arg(name, left.join(", "));
            if (fate != 0)
                table.RightSQL += QStringLiteral("insert into %1 values (%2);").arg(name, right.join(", "));
        }
        return table;
    }

private:
    QRandomGenerator FRandom;
};

} // namespace

class TDataComparerSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UseProcessDriver(); }

    void WritesTheScript_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("script");

        const QString keyed = QStringLiteral("create table t(id integer primary key, v);");
        const QString noRemovals =
            QStringLiteral("-- Rows to remove\r\n\r\n-- Rows to change\r\n\r\n-- Rows to add\r\n-- t\r\n");
        QTest::newRow("equal databases") << keyed + "insert into t values (1, 'a');"
                                         << keyed + "insert into t values (1, 'a');" << QString();
        QTest::newRow("no key, extra rows on the right")
            << "create table t(a, b); insert into t values (1, 'x'), (2, 'y');"
            << "create table t(a, b); insert into t values (1, 'x'), (3, 'z'), (4, 'w');"
            << Lines({"-- Rows to remove", "-- t",
                      "-- 2 row(s) only in the database on the right; no primary key, so no DELETE can be written.", "",
                      "-- Rows to change", "", "-- Rows to add", "-- t", "insert into [t] (a, b) values (2, 'y');"});
        QTest::newRow("line feed in a text")
            << keyed + "insert into t values (1, 'line one' || char(10) || 'line two');" << keyed
            << noRemovals + "insert into [t] (id, v) values (1, 'line one' || char(10) "
                            "|| 'line two');\r\n";
        QTest::newRow("CR LF alone") << keyed + "insert into t values (1, char(13, 10));" << keyed
                                     << noRemovals + "insert into [t] (id, v) values (1, char(13, 10));\r\n";
        QTest::newRow("blob, NULL and real")
            << "create table t(id integer primary key, b, n, r); insert into t values (1, X'00ff', null, 2.5);"
            << "create table t(id integer primary key, b, n, r);"
            << noRemovals + "insert into [t] (id, b, n, r) values (1, X'00FF', NULL, 2.5);\r\n";
        const QString parentChild = QStringLiteral("create table A(id integer primary key, v);"
                                                   "create table B(id integer primary key, a references A(id), v);");
        QTest::newRow("B references A")
            << parentChild +
                   "insert into A values (1, 'a1'), (2, 'a2'); insert into B values (1, 1, 'b1'), (2, 2, 'b2');"
            << parentChild + "insert into A values (1, 'a1x'), (3, 'a3'); insert into B values (1, 1, 'b1x'), (3, 3, "
                             "'b3');"
            << Lines({"-- Rows to remove", "-- B", "delete from [B] where id is 3;", "-- A",
                      "delete from [A] where id is 3;", "", "-- Rows to change", "-- A",
                      "update [A] set v = 'a1' where id is 1;", "-- B", "update [B] set v = 'b1' where id is 1;", "",
                      "-- Rows to add", "-- A", "insert into [A] (id, v) values (2, 'a2');", "-- B",
                      "insert into [B] (id, a, v) values (2, 2, 'b2');"});
        const QString cycle = QStringLiteral("create table C(id integer primary key, d references D(id));"
                                             "create table D(id integer primary key, c references C(id));"
                                             "create table E(id integer primary key, c references C(id));"
                                             "create table F(id integer primary key);");
        QTest::newRow("a cycle and its children come last")
            << cycle + "insert into C values (1, 1); insert into D values (1, 1); insert into E values (1, 1);"
                       "insert into F values (1);"
            << cycle
            << Lines({"-- Rows to remove", "", "-- Rows to change", "", "-- Rows to add", "-- F",
                      "insert into [F] (id) values (1);", "-- C", "insert into [C] (id, d) values (1, 1);", "-- D",
                      "insert into [D] (id, c) values (1, 1);", "-- E", "insert into [E] (id, c) values (1, 1);"});
        const QString unrelated =
            QStringLiteral("create table A(id integer primary key, v); create table B(id integer primary key, v);");
        QTest::newRow("unrelated tables")
            << unrelated + "insert into A values (1, 1), (2, 2); insert into B values (1, 1), (2, 2);"
            << unrelated + "insert into A values (1, 0), (9, 9); insert into B values (1, 0), (9, 9);"
            << Lines({"-- Rows to remove", "-- A", "delete from [A] where id is 9;", "-- B",
                      "delete from [B] where id is 9;", "", "-- Rows to change", "-- B",
                      "update [B] set v = 1 where id is 1;", "-- A", "update [A] set v = 1 where id is 1;", "",
                      "-- Rows to add", "-- B", "insert into [B] (id, v) values (2, 2);", "-- A",
                      "insert into [A] (id, v) values (2, 2);"});
        QTest::newRow("only a column to fill differs")
            << "create table t(id integer primary key, v, extra); insert into t values (1, 'same', 'e');"
            << "create table t(id integer primary key, v); insert into t values (1, 'same');"
            << Lines({"-- Rows to remove", "", "-- Rows to change", "-- t", "update [t] set extra = 'e' where id is 1;",
                      "", "-- Rows to add"});
        QTest::newRow("no key and a column to fill")
            << "create table t(v, extra); insert into t values ('a', 1), ('a', 1);"
            << "create table t(v); insert into t values ('a'), ('b');"
            << Lines({"-- Rows to remove", "-- t", "delete from [t];", "", "-- Rows to change", "", "-- Rows to add",
                      "-- t", "insert into [t] (v, extra) values ('a', 1);",
                      "insert into [t] (v, extra) values ('a', 1);"});
        QTest::newRow("only on the left")
            << keyed + "insert into t values (1, 'a');"
            << "create table other(x);" << noRemovals + "insert into [t] (id, v) values (1, 'a');\r\n";
        QTest::newRow("keyword and awkward names")
            << "create table [my t]([group] integer primary key, [v 1]); insert into [my t] values (1, 'a'), (2, 'b');"
            << "create table [my t]([group] integer primary key, [v 1]); insert into [my t] values (1, 'c'), (3, 'd');"
            << Lines({"-- Rows to remove", "-- my t", "delete from [my t] where [group] is 3;", "", "-- Rows to change",
                      "-- my t", "update [my t] set [v 1] = 'a' where [group] is 1;", "", "-- Rows to add", "-- my t",
                      "insert into [my t] ([group], [v 1]) values (2, 'b');"});
    }

    void WritesTheScript()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, script);
        TComparePair pair(left, right);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        const QString written = comparer.SyncScript();
        QCOMPARE(written, script);
        QVERIFY(comparer.Database() == nullptr);
    }

    void ClosesTheConnectionAfterAFailingQuery()
    {
        TComparePair pair(QStringLiteral("create table t(id integer primary key, v); insert into t values (1, 1);"),
                          QStringLiteral("create table t(id integer primary key, v);"));
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        // The right file changes under the finished comparison: its table is gone.
        BuildDatabaseFile(pair.Right, QStringLiteral("drop table t; create table t(x);"));
        bool raised = false;
        try {
            comparer.SyncScript();
        } catch (const ECustomException &error) {
            raised = true;
            QVERIFY(!error.Message().isEmpty());
        }
        QVERIFY(raised);
        QVERIFY(comparer.Database() == nullptr);
    }

    void ScriptMakesTheRightEqualToTheLeft()
    {
        // 25 database pairs of 4 tables each: 100 table pairs of six shapes.
        int tablePairs = 0;
        qint64 onlyInLeft = 0;
        qint64 onlyInRight = 0;
        qint64 different = 0;
        int withColumnsToFill = 0;
        for (quint32 seed = 1; seed <= 25; ++seed) {
            TCorpusWriter writer(seed);
            QString left;
            QString right;
            QString fill;
            for (int t = 0; t < 4; ++t) {
                const TCorpusTable table = writer.Table(QStringLiteral("t%1").arg(t), int((seed + t) % 6));
                left += table.LeftSQL;
                right += table.RightSQL;
                fill += table.FillSQL;
                ++tablePairs;
            }
            TComparePair pair(left, right);
            TDataComparer comparer(pair.Left, pair.Right, {}, {});
            comparer.Compare();
            for (const auto &table : comparer.Tables()) {
                QVERIFY2(!table->Skipped, qPrintable(table->SkipReason));
                onlyInLeft += table->OnlyInLeft;
                onlyInRight += table->OnlyInRight;
                different += table->Different;
                withColumnsToFill += table->HasColumnsToFill() ? 1 : 0;
            }
            const QString script = comparer.SyncScript();
            const QString remaining = DifferencesAfterScript(pair.Left, pair.Right, fill, script,
                                                             pair.Folder.filePath(QStringLiteral("copy.db")));
            QVERIFY2(remaining.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2\n%3").arg(seed).arg(remaining, script)));
            // Before the script sqldiff sees the differences the comparer counted.
            qint64 total = 0;
            for (const auto &table : comparer.Tables())
                total += table->Total();
            if (fill.isEmpty())
                QCOMPARE(SQLDiff(pair.Left, pair.Right).isEmpty(), total == 0);
        }
        QVERIFY(tablePairs >= 100);
        // The corpus exercises every part of the script.
        QVERIFY(onlyInLeft > 100);
        QVERIFY(onlyInRight > 100);
        QVERIFY(different > 50);
        QVERIFY(withColumnsToFill >= 10);
    }
};

QTEST_GUILESS_MAIN(TDataComparerSyncTest)
#include "TDataComparerSyncTest.moc"
