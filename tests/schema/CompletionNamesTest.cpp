// The completion's name lists from the schema model against the connection's own name queries,
// on a file database with main, temp and an attached schema holding generated columns, a
// WITHOUT ROWID table, views, an fts5 table, indexes and triggers.
#include "schema/CompletionNames.h"

#include "schema/TDLSQLiteMetadata.h"
#include "sql/SQLQuoting.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Spaces, a keyword used as a column name and mixed case are deliberate here. The lists are
// compared as sequences, so Zeta beside alpha and Ix_zeta beside ix_orders_qty make a difference
// in sort order show up as well as a missing name.
const char *const MainSQL =
    "create table orders(id integer primary key, qty integer, price real,"
    " total real generated always as (qty * price) virtual, note text as (upper(price)) stored);"
    "create table \"unit price\"(code text primary key, [order] integer) without rowid;"
    "create table Zeta(a);"
    "create table alpha(b);"
    "create index ix_orders_qty on orders(qty);"
    "create index \"my index\" on alpha(b);"
    "create unique index Ix_zeta on Zeta(a);"
    "create view v_orders as select id, total as sum_total from orders;"
    "create view \"big view\" as select * from orders join alpha;"
    "create virtual table docs using fts5(title, body);"
    "create trigger tr_orders after insert on orders begin update orders set qty = 1; end;"
    "create trigger \"Tr two\" instead of delete on v_orders begin delete from orders; end;";

} // namespace

class CompletionNamesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void GivesTheConnectionsListsFromTheModel()
    {
        TTestDatabaseFile file(QString::fromLatin1(MainSQL));
        QTemporaryDir other;
        const QString auxFile = other.filePath(QStringLiteral("aux.db"));
        {
            // This connection lives only inside the block, so it is gone before the file is
            // attached to the connection under test.
            TTestSQLiteConnection setup(auxFile);
            QCOMPARE(setup.Exec(QStringLiteral("create table items(id integer primary key, name text);"
                                               "create table [b items](x);"
                                               "create index ix_items on items(name);"
                                               "create view v_items as select name from items;"
                                               "create virtual table notes using fts5(text);"
                                               "create trigger tr_items after update on items begin select 1; end;")),
                     QString());
        }
        TDLSQLiteDatabase &db = *file.Database;
        // The schema name holds a space, so names qualified with it work only when the schema part
        // is quoted on its own.
        db.Execute(QStringLiteral("attach database '%1' as [my aux]").arg(auxFile));
        // Temp objects belong to one connection, so they must be created on db itself. They come
        // before Refresh so that the model finds them, just like the attached schema.
        db.Execute(QStringLiteral("create temp table scratch(t); create temp view tv as select 1 one;"
                                  "create index temp.ix_scratch on scratch(t);"
                                  "create temp trigger ttr after insert on scratch begin select 1; end;"));
        TDLSQLiteMetadata model;
        model.SetDatabase(&db);
        model.Refresh();

        QStringList expected;
        QStringList actual;
        // Compares the two lists and empties them for the next pair. A failing macro returns from
        // this lambda alone, so the test goes on to the later lists.
        const auto check = [&](const char *what) {
            // Two empty lists would compare equal and prove nothing, so the connection has to
            // return at least one name.
            QVERIFY2(!expected.isEmpty(), what);
            // QCOMPARE reports only the first difference between lists; the warning prints both in
            // full.
            if (actual != expected)
                qWarning("%s\n  model:      %s\n  connection: %s", what, qPrintable(actual.join(", ")),
                         qPrintable(expected.join(", ")));
            QCOMPARE(actual, expected);
            expected.clear();
            actual.clear();
        };
        db.SchemaQueries().GetTableNames(expected, false);
        CompletionObjectNames(model, TCompletionObjectKind::Table, actual);
        check("tables");
        db.SchemaQueries().GetViewNames(expected);
        CompletionObjectNames(model, TCompletionObjectKind::View, actual);
        check("views");
        db.SchemaQueries().GetIndexNames(expected, false);
        CompletionObjectNames(model, TCompletionObjectKind::Index, actual);
        check("indexes");
        db.SchemaQueries().GetTriggerNames(expected);
        CompletionObjectNames(model, TCompletionObjectKind::Trigger, actual);
        check("triggers");
        db.GetDatabaseNames(expected);
        CompletionDatabaseNames(model, actual);
        check("databases");

        // The columns of every table and view, named as the completion asks for them.
        QStringList objects;
        CompletionObjectNames(model, TCompletionObjectKind::Table, objects);
        CompletionObjectNames(model, TCompletionObjectKind::View, objects);
        for (const QString &object : std::as_const(objects)) {
            const TObjectName name = SplitObjectName(object);
            // Schema and name are split and quoted separately, and both sides then receive the
            // same text.
            const QString asked = QuoteObjectName(name.Schema, name.Name);
            // The connection takes the names from a select *, which returns generated columns such
            // as total and note but leaves out the hidden columns of an fts5 table. The model has
            // to follow the same rule.
            db.SchemaQueries().GetFieldNamesFromSQL(QStringLiteral("select * from ") + asked, expected);
            CompletionFieldNames(model, asked, actual);
            check(qPrintable(asked));
        }
    }

    // An unknown object must end in an exception, not in an empty list that would look like a
    // table without columns.
    void RaisesForANameThatDoesNotPrepare()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(a);"));
        TDLSQLiteMetadata model;
        model.SetDatabase(file.Database.get());
        model.Refresh();
        QStringList names{"stale"};
        bool raised = false;
        try {
            CompletionFieldNames(model, QStringLiteral("[missing]"), names);
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
    }

    void ListsTheOpenSavepointsInOrder()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(a);"));
        TDLSQLiteMetadata model;
        model.SetDatabase(file.Database.get());
        file.Database->Execute(QStringLiteral("savepoint first"));
        file.Database->Execute(QStringLiteral("savepoint [second one]"));
        // The stale entry has to disappear for the comparison below to hold, so this also checks
        // that the list is replaced and not appended to.
        QStringList names{"stale"};
        CompletionSavepointNames(model, names);
        // The count is checked first because the next line reads savepoints 0 and 1.
        QCOMPARE(file.Database->GetSavepointCount(), 2);
        QCOMPARE(names, (QStringList{file.Database->GetSavepoint(0), file.Database->GetSavepoint(1)}));
        // Outside BEGIN the first savepoint opens a transaction. A plain rollback ends it together
        // with both savepoints, so nothing is open when the file goes away.
        file.Database->Execute(QStringLiteral("rollback"));
    }
};

QTEST_GUILESS_MAIN(CompletionNamesTest)
#include "CompletionNamesTest.moc"
