// The SQLite schema items: their exclusion rules, display texts, GeneratedSQL upkeep with
// counted updates, the DDL text, renames and removals across constraints and triggers, clone
// details and the virtual-table validation.
#include "foundation/TRtti.h"
#include "schema/SQLGeneration.h"
#include "schema/SchemaTestSupport.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Builds the starting table for many of the tests: columns id, customer and note at positions 0, 1
// and 2, with id as the only key column. Tests pick columns by position, such as Items(1) for
// customer, so changing the order of the AddField calls changes what they test. The caller owns
// the result.
std::unique_ptr<TSQLiteTableInfo> OrdersTable()
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->SetTableName(QStringLiteral("orders"));
    AddField(*table, QStringLiteral("id"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("customer"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("note"), QStringLiteral("TEXT"));
    AddKeyColumn(*table, QStringLiteral("id"));
    return table;
}

} // namespace

// Qt Test runs each slot by itself, and a slot whose name ends in _data supplies the rows for its
// namesake. Most tests follow one pattern: set up an item, attach a TAnnouncements to record
// property names in the order they are announced, make a change, then compare. The recorder is
// attached after the setup where only the change under test should be counted.
class SQLiteSchemaItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterForSchemaTests(); }
    // Runs before every test function and before every data row. It puts the quote pair back to
    // brackets, because one test switches to double quotes and others compare against bracketed
    // text such as [main].[sales].
    void init() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }

    // A column list belongs only to an UPDATE OF trigger. Changing the event to plain UPDATE must
    // empty the list, and the announcements must come in a fixed order: the property that was set,
    // the list emptied as a result, then the display text derived from that list.
    void TriggerEventOtherThanUpdateOfEmptiesColumns()
    {
        TSQLiteTriggerInfo trigger;
        trigger.SetDatabaseEvent(QStringLiteral("UPDATE OF"));
        trigger.SetColumns({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(trigger.ColumnsDisplay(), QStringLiteral("a, b"));
        TAnnouncements announced(trigger);
        trigger.SetDatabaseEvent(QStringLiteral("UPDATE"));
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("DatabaseEvent"), QStringLiteral("Columns"),
                                               QStringLiteral("ColumnsDisplay")}));
        QVERIFY(trigger.Columns().isEmpty());
        // The list is already empty here, so the next event change has nothing to clear and
        // announces DatabaseEvent alone.
        announced.Names.clear();
        trigger.SetDatabaseEvent(QStringLiteral("update of"));
        QCOMPARE(announced.Names, QStringList{QStringLiteral("DatabaseEvent")});
    }

    // Name and expression exclude each other: setting one empties the other, in both directions.
    // The property that was set is announced before the one that was emptied.
    void IndexColumnIsANameOrAnExpression()
    {
        TSQLiteIndexFieldInfo column;
        column.SetFieldName(QStringLiteral("price"));
        TAnnouncements announced(column);
        column.SetExpression(QStringLiteral("price * 2"));
        QVERIFY(column.FieldName().isEmpty());
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("Expression"), QStringLiteral("FieldName")}));
        column.SetFieldName(QStringLiteral("price"));
        QVERIFY(column.Expression().isEmpty());
        // Cloning is checked with an expression in place because a copy that passed an empty name
        // through the setter after the expression could wipe it. The clone must end up with the
        // expression and no name.
        column.SetExpression(QStringLiteral("lower(price)"));
        std::unique_ptr<TSQLiteIndexFieldInfo> clone = CloneObject(column);
        QVERIFY(clone->FieldName().isEmpty());
        QCOMPARE(clone->Expression(), QStringLiteral("lower(price)"));
    }

    void NewParentTableEmptiesParentKey()
    {
        TSQLiteForeignKeyInfo key;
        key.SetParentTableName(QStringLiteral("customers"));
        key.SetParentKey({QStringLiteral("id"), QStringLiteral("region")});
        // Setting the same parent table again must keep both parent columns. Only a real change of
        // parent, as from customers to clients below, empties them, since they name columns of the
        // old table.
        key.SetParentTableName(QStringLiteral("customers"));
        QCOMPARE(key.ParentKey().size(), 2);
        TAnnouncements announced(key);
        key.SetParentTableName(QStringLiteral("clients"));
        QVERIFY(key.ParentKey().isEmpty());
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("ParentTableName"), QStringLiteral("ParentKey"),
                                               QStringLiteral("ParentKeyDisplay")}));
    }

    // A foreign key counts as a table constraint when it was written on the table or when it has
    // more than one child column. The last row shows that two columns are enough even with the
    // flag off.
    void ForeignKeyIsATableConstraint_data()
    {
        QTest::addColumn<QStringList>("childKey");
        QTest::addColumn<bool>("onTable");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one column on the column") << QStringList{"a"} << false << false;
        QTest::newRow("one column written on the table") << QStringList{"a"} << true << true;
        QTest::newRow("two columns") << QStringList{"a", "b"} << false << true;
    }
    void ForeignKeyIsATableConstraint()
    {
        QFETCH(QStringList, childKey);
        QFETCH(bool, onTable);
        QFETCH(bool, expected);
        TSQLiteForeignKeyInfo key;
        key.SetChildKey(childKey);
        key.SetOnTable(onTable);
        QCOMPARE(key.IsTableConstraint(), expected);
        // The flag is compared on the clone as well, since for a one-column key it is the only
        // thing that tells the two forms apart.
        std::unique_ptr<TSQLiteForeignKeyInfo> clone = CloneObject(key);
        QCOMPARE(clone->OnTable(), onTable);
    }

    void PrimaryKeyIsTableConstraint_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("collate");
        QTest::addColumn<bool>("onTable");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one column") << QStringList{"id"} << "" << false << false;
        // A collation alone turns a one-column key into a table constraint. In SQLite the PRIMARY
        // KEY clause of a column has no place for COLLATE, while the column list of a table-level
        // key does.
        QTest::newRow("one column with NOCASE") << QStringList{"id"} << "NOCASE" << false << true;
        QTest::newRow("written on the table") << QStringList{"id"} << "" << true << true;
        QTest::newRow("two columns") << QStringList{"a", "b"} << "" << false << true;
    }
    void PrimaryKeyIsTableConstraint()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, collate);
        QFETCH(bool, onTable);
        QFETCH(bool, expected);
        TSQLiteTableInfo table;
        for (const QString &column : columns)
            AddKeyColumn(table, column)->SetCollate(collate);
        table.SetPrimaryKeyOnTable(onTable);
        QCOMPARE(table.PrimaryKeyIsTableConstraint(), expected);
    }

    void DisplayTextsQuoteOnlyWhereNeeded_data()
    {
        // The pair travels as an int, which a QTest column takes without a metatype declaration,
        // and the test casts it back to TQuoteChars.
        QTest::addColumn<int>("pair");
        QTest::addColumn<QString>("expected");
        // Only the name with a space gets quotes. The third entry is passed to AddIndex as
        // =lower(email) and must show up as the bare expression, without the equals sign and
        // without quotes.
        QTest::newRow("brackets") << int(TQuoteChars::qcBrackets) << "name, [first name], lower(email)";
        QTest::newRow("double quotes") << int(TQuoteChars::qcDoubleQuotes) << "name, \"first name\", lower(email)";
    }
    void DisplayTextsQuoteOnlyWhereNeeded()
    {
        QFETCH(int, pair);
        QFETCH(QString, expected);
        // Overrides the brackets set by init, and must come before the display texts are read, as
        // they are expected in the pair of the current row.
        SetIdentifierQuotePair(TQuoteChars(pair));
        TSQLiteTableInfo table;
        TSQLiteIndexInfo *index =
            AddIndex(table, QStringLiteral("ix"),
                     {QStringLiteral("name"), QStringLiteral("first name"), QStringLiteral("=lower(email)")});
        QCOMPARE(index->IndexFieldsDisplay(), expected);
        TSQLiteForeignKeyInfo *key = AddForeignKey(table, {QStringLiteral("name"), QStringLiteral("first name")},
                                                   QStringLiteral("p"), {QStringLiteral("x y"), QStringLiteral("z")});
        // Takes the first two of the three parts of the expected text, so name, [first name],
        // lower(email) becomes name, [first name] for the bracket row. This works because no part
        // contains a comma followed by a space.
        QCOMPARE(key->ChildKeyDisplay(), expected.section(QStringLiteral(", "), 0, 1));
        QCOMPARE(key->ParentKeyDisplay(), QuoteIdentifierIfNeeded(QStringLiteral("x y")) + QStringLiteral(", z"));
        TSQLiteUniqueConstraintInfo *unique = AddUnique(table, {QStringLiteral("name"), QStringLiteral("first name")});
        QCOMPARE(unique->FieldsDisplay(), expected.section(QStringLiteral(", "), 0, 1));
    }

    // Without a surrounding BeginUpdate, each change renders the script at once, so GeneratedSQL
    // is announced straight after the property that changed.
    void ChangesOutsideAnUpdateRenderEachTime()
    {
        auto table = OrdersTable();
        TAnnouncements announced(*table);
        table->SetTableName(QStringLiteral("sales"));
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("TableName"), QStringLiteral("GeneratedSQL")}));
        QVERIFY(table->GeneratedSQL().startsWith(QStringLiteral("CREATE TABLE [main].[sales]")));
        // A change inside a column reaches the table as "Fields" and renders too.
        table->Fields()->Items(2)->SetSQLType(QStringLiteral("BLOB"));
        // Skips the two names left by the rename above, so only the announcements of the column
        // change are compared.
        QCOMPARE(announced.Names.mid(2), (QStringList{QStringLiteral("Fields"), QStringLiteral("GeneratedSQL")}));
        QVERIFY(table->GeneratedSQL().contains(QStringLiteral("[note] BLOB")));
        QCOMPARE(table->GeneratedSQL(), GetTableDDLScript(*table));
    }

    // Updates nest by counting. Two BeginUpdate calls need two EndUpdate calls, and the script is
    // rendered only when the outermost one closes. The loop makes ten changes, five scripts and
    // five columns, which must lead to a single GeneratedSQL, announced last.
    void TenChangesInOneUpdateRenderOnce()
    {
        auto table = OrdersTable();
        TAnnouncements announced(*table);
        table->BeginUpdate();
        table->BeginUpdate();
        for (int i = 0; i < 5; ++i) {
            table->SetChangeScript(QStringLiteral("change %1").arg(i));
            AddField(*table, QStringLiteral("extra%1").arg(i), QStringLiteral("TEXT"));
        }
        table->EndUpdate();
        // The first EndUpdate only lowers the count from two to one, so nothing may have been
        // rendered yet.
        QCOMPARE(announced.Count(QStringLiteral("GeneratedSQL")), 0);
        table->EndUpdate();
        QCOMPARE(announced.Count(QStringLiteral("GeneratedSQL")), 1);
        QCOMPARE(announced.Names.last(), QStringLiteral("GeneratedSQL"));
        QVERIFY(table->GeneratedSQL().contains(QStringLiteral("[extra4] TEXT")));
        // The lists closed their updates while the table was still locked.
        QCOMPARE(table->Fields()->UpdateLock(), 0);
        table->EndUpdate(); // unmatched: nothing
        QCOMPARE(announced.Count(QStringLiteral("GeneratedSQL")), 1);
    }

    void AnUpdateWithoutChangesRendersNothing()
    {
        auto table = OrdersTable();
        const QString before = table->GeneratedSQL();
        TAnnouncements announced(*table);
        table->BeginUpdate();
        // Assigning the current name is not a change, so TableName must not appear among the
        // announcements.
        table->SetTableName(table->TableName());
        table->EndUpdate();
        // The column list brackets its update with announcements of its own; the script they
        // render is the same, so "GeneratedSQL" is not announced.
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("Fields"), QStringLiteral("Fields")}));
        QCOMPARE(table->GeneratedSQL(), before);

        // An empty update on a virtual table announces nothing at all, not even the Fields pair
        // seen for the ordinary table above.
        TSQLiteVirtualTableInfo virtualTable;
        virtualTable.SetTableName(QStringLiteral("docs"));
        TAnnouncements onVirtual(virtualTable);
        virtualTable.BeginUpdate();
        virtualTable.EndUpdate();
        QVERIFY(onVirtual.Names.isEmpty());
    }

    // Follows one column through a rename and then a removal. The constraints spell it Customer
    // and CUSTOMER while the column is customer, so the rename only passes if names are matched
    // without regard to case.
    void RenameReachesForeignKeyUniqueAndTrigger()
    {
        auto table = OrdersTable();
        AddForeignKey(*table, {QStringLiteral("Customer")}, QStringLiteral("customers"), {QStringLiteral("id")});
        AddUnique(*table, {QStringLiteral("CUSTOMER")});
        AddIndex(*table, QStringLiteral("ix"), {QStringLiteral("customer")});
        TSQLiteTriggerInfo *trigger =
            AddTrigger(*table, QStringLiteral("tr"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF"),
                       {QStringLiteral("note"), QStringLiteral("customer")}, QStringLiteral("SELECT 1;"));
        TBaseFieldInfo *customer = table->Fields()->Items(1);
        customer->SetFieldName(QStringLiteral("client"));
        QCOMPARE(table->ForeignKeys()->Items(0)->ChildKey(), QStringList{QStringLiteral("client")});
        // The parent key names a column of customers, the other table, so a rename in this table
        // must leave it alone.
        QCOMPARE(table->ForeignKeys()->Items(0)->ParentKey(), QStringList{QStringLiteral("id")});
        QCOMPARE(table->UniqueConstraints()->Items(0)->Fields()->Items(0)->FieldName(), QStringLiteral("client"));
        QCOMPARE(table->Indexes()->Items(0)->IndexFields()->Items(0)->FieldName(), QStringLiteral("client"));
        QCOMPARE(trigger->Columns(), (QStringList{QStringLiteral("note"), QStringLiteral("client")}));
        table->Fields()->Items(0)->SetFieldName(QStringLiteral("key"));
        QCOMPARE(table->PrimaryKeyColumns()->Items(0)->FieldName(), QStringLiteral("key"));

        // The foreign key, the unique constraint and the index each had this as their only column,
        // so they go with it. The trigger stays, with its column list cut from note, client to
        // note.
        table->Fields()->Remove(customer);
        QCOMPARE(table->ForeignKeys()->Count(), 0);
        QCOMPARE(table->UniqueConstraints()->Count(), 0);
        QCOMPARE(table->Indexes()->Count(), 0);
        QCOMPARE(table->Triggers()->Count(), 1);
        QCOMPARE(trigger->Columns(), QStringList{QStringLiteral("note")});
        table->Fields()->Remove(table->Fields()->Items(0));
        QCOMPARE(table->PrimaryKeyColumns()->Count(), 0);
    }

    // The counterpart with two-column constraints: removing customer takes one name out of each
    // and the constraint itself stays. The foreign key goes from customer, note to note on the
    // child side while its parent side keeps a and b, so the two lists may differ in length after
    // a removal.
    void RemovalKeepsKeysThatStillHaveColumns()
    {
        auto table = OrdersTable();
        AddForeignKey(*table, {QStringLiteral("customer"), QStringLiteral("note")}, QStringLiteral("p"),
                      {QStringLiteral("a"), QStringLiteral("b")});
        AddUnique(*table, {QStringLiteral("note"), QStringLiteral("customer")});
        table->Fields()->Remove(table->Fields()->Items(1));
        QCOMPARE(table->ForeignKeys()->Items(0)->ChildKey(), QStringList{QStringLiteral("note")});
        QCOMPARE(table->ForeignKeys()->Items(0)->ParentKey().size(), 2); // parent keys are not rewritten
        QCOMPARE(table->UniqueConstraints()->Items(0)->Fields()->Count(), 1);
    }

    // DDL is put together from the texts stored with SetSQL, not from GeneratedSQL. The order is
    // table, indexes, triggers. Each statement gets a semicolon and CRLF, with an empty line
    // between statements.
    void DDLJoinsTheStoredTexts()
    {
        TSQLiteTableInfo table;
        table.SetSQL(QStringLiteral("CREATE TABLE t(a)"));
        AddIndex(table, QStringLiteral("ix"), {QStringLiteral("a")})->SetSQL(QStringLiteral("CREATE INDEX ix ON t(a)"));
        AddTrigger(table, QStringLiteral("tr"), QStringLiteral("AFTER"), QStringLiteral("INSERT"), {}, QString())
            ->SetSQL(QStringLiteral("CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"));
        TAnnouncements announced(table);
        table.RefreshDDL();
        QCOMPARE(table.DDL(), QStringLiteral("CREATE TABLE t(a);\r\n\r\nCREATE INDEX ix ON t(a);\r\n\r\n"
                                             "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;\r\n"));
        QCOMPARE(announced.Names, QStringList{QStringLiteral("DDL")});
        // A second refresh yields the same text, so DDL is not announced again and the count stays
        // at 1.
        table.RefreshDDL();
        QCOMPARE(announced.Count(QStringLiteral("DDL")), 1);

        TSQLiteViewInfo view;
        view.SetSQL(QStringLiteral("CREATE VIEW v AS SELECT 1"));
        QCOMPARE(view.GetDDL(), QStringLiteral("CREATE VIEW v AS SELECT 1;\r\n"));
        TSQLiteVirtualTableInfo virtualTable;
        virtualTable.SetSQL(QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(a)"));
        QCOMPARE(virtualTable.GetDDL(), QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(a);\r\n"));
    }

    // Sets nearly every property to a recognisable value and checks which ones the clone takes
    // over. The definition, the original name and the change script are carried; the shadow flag,
    // the change warnings and the stored SQL are not.
    void CloneCarriesTheSQLiteState()
    {
        auto table = OrdersTable();
        AddForeignKey(*table, {QStringLiteral("customer")}, QStringLiteral("customers"), {QStringLiteral("id")})
            ->SetOnTable(true);
        AddUnique(*table, {QStringLiteral("note")});
        auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
        check->SetExpression(QStringLiteral("id > 0"));
        table->CheckConstraints()->Add(std::move(check));
        table->SetPrimaryKeyConstraintName(QStringLiteral("pk"));
        table->SetPrimaryKeyConflictClause(QStringLiteral("ABORT"));
        table->SetPrimaryKeyOnTable(true);
        table->SetOriginalName(QStringLiteral("orders_old"));
        table->SetIsShadow(true);
        table->SetChangeWarnings(QStringLiteral("careful"));
        table->SetChangeScript(QStringLiteral("script"));
        table->SetWithoutRowID(true);
        table->SetStrict(true);
        table->SetSQL(QStringLiteral("CREATE TABLE orders(id)"));

        std::unique_ptr<TSQLiteTableInfo> clone = CloneObject(*table);
        QCOMPARE(clone->ForeignKeys()->Count(), 1);
        QVERIFY(clone->ForeignKeys()->Items(0)->OnTable());
        QCOMPARE(clone->UniqueConstraints()->Count(), 1);
        QCOMPARE(clone->CheckConstraints()->Count(), 1);
        QCOMPARE(clone->PrimaryKeyColumns()->Count(), 1);
        QCOMPARE(clone->PrimaryKeyConstraintName().Value, QStringLiteral("pk"));
        QCOMPARE(clone->PrimaryKeyConflictClause(), QStringLiteral("ABORT"));
        QVERIFY(clone->PrimaryKeyOnTable());
        QCOMPARE(clone->OriginalName(), QStringLiteral("orders_old"));
        QCOMPARE(clone->ChangeScript(), QStringLiteral("script"));
        QVERIFY(clone->WithoutRowID());
        QVERIFY(clone->Strict());
        QVERIFY(!clone->IsShadow());
        QVERIFY(clone->ChangeWarnings().isEmpty());
        QVERIFY(clone->SQL().isEmpty());
        // Rendered along the way, the clone's script is its own and the source's.
        QCOMPARE(clone->GeneratedSQL(), GetTableDDLScript(*clone));
        QCOMPARE(clone->GeneratedSQL(), table->GeneratedSQL());
        // Equality holds although the shadow flag, the warnings and the stored SQL differ between
        // the two, so these do not take part in the comparison.
        QVERIFY(ObjectsEqual(clone.get(), table.get()));
        // Changing a column of the clone must make it differ from its source, which shows that the
        // columns are not shared. The difference is reported once, as Fields; GeneratedSQL is not
        // listed.
        clone->Fields()->Items(2)->SetNotNull(true);
        QStringList differences;
        ListDifferentProperties(clone.get(), table.get(), differences);
        QCOMPARE(differences, QStringList{QStringLiteral("Fields")});
    }

    // Code that reuses a cleared table has to reset WithoutRowID, Strict and ChangeScript itself,
    // because Clear leaves them as they were. Name, columns, keys, conflict clause and shadow flag
    // are reset.
    void ClearResetsAllButRowIdStrictAndScripts()
    {
        auto table = OrdersTable();
        AddForeignKey(*table, {QStringLiteral("customer")}, QStringLiteral("c"), {});
        table->SetWithoutRowID(true);
        table->SetStrict(true);
        table->SetChangeScript(QStringLiteral("s"));
        table->SetPrimaryKeyConflictClause(QStringLiteral("FAIL"));
        table->SetIsShadow(true);
        table->Clear();
        QVERIFY(table->WithoutRowID());
        QVERIFY(table->Strict());
        QCOMPARE(table->ChangeScript(), QStringLiteral("s"));
        QVERIFY(table->TableName().IsEmpty());
        QCOMPARE(table->Fields()->Count(), 0);
        QCOMPARE(table->PrimaryKeyColumns()->Count(), 0);
        QCOMPARE(table->ForeignKeys()->Count(), 0);
        QVERIFY(table->PrimaryKeyConflictClause().isEmpty());
        QVERIFY(!table->IsShadow());
    }

    void ViewAnnouncesColumnsAndRendersItsScript()
    {
        TSQLiteViewInfo view;
        view.SetViewName(QStringLiteral("v"));
        view.SetAsClause(QStringLiteral("SELECT 1 AS a, 2 AS b"));
        TAnnouncements announced(view);
        view.SetColumns({QStringLiteral("x"), QStringLiteral("y z")});
        // Each announcement reaches the observers before the script is rendered anew.
        QCOMPARE(announced.Names, (QStringList{QStringLiteral("Columns"), QStringLiteral("GeneratedSQL"),
                                               QStringLiteral("ColumnsDisplay")}));
        QCOMPARE(view.ColumnsDisplay(), QStringLiteral("x, [y z]"));
        QCOMPARE(view.GeneratedSQL(), GetViewDDLScript(view));
        QVERIFY(view.GeneratedSQL().startsWith(QStringLiteral("CREATE VIEW [main].[v]")));
        view.BeginUpdate();
        view.SetAsClause(QStringLiteral("SELECT 3, 4"));
        view.SetViewName(QStringLiteral("w"));
        // The count is taken after both setters but before EndUpdate, so the check below covers
        // exactly the one rendering that closing the update adds.
        const int rendered = announced.Count(QStringLiteral("GeneratedSQL"));
        view.EndUpdate();
        QCOMPARE(announced.Count(QStringLiteral("GeneratedSQL")), rendered + 1);
    }

    // Three setters inside one update lead to a single rendering, and the result must equal what
    // GetCreateVirtualTableSQL gives for the finished object.
    void VirtualTableRendersItsScript()
    {
        TSQLiteVirtualTableInfo table;
        TAnnouncements announced(table);
        table.BeginUpdate();
        table.SetTableName(QStringLiteral("docs"));
        table.SetModuleName(QStringLiteral("fts5"));
        table.SetModuleArguments(QStringLiteral("title\nbody"));
        table.EndUpdate();
        QCOMPARE(announced.Count(QStringLiteral("GeneratedSQL")), 1);
        QCOMPARE(table.GeneratedSQL(), GetCreateVirtualTableSQL(table));
        QCOMPARE(table.SortOrder(), 0);
    }

    void ValidatesVirtualTables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("errors");
        // A name made only of spaces counts as missing, as does the module name in the next row.
        // When both are missing, the name is reported before the module.
        QTest::newRow("both missing") << "   "
                                      << ""
                                      << QStringList{"A virtual table name is required.", "A module name is required."};
        QTest::newRow("module missing") << "docs"
                                        << " " << QStringList{"A module name is required."};
        QTest::newRow("complete") << "docs"
                                  << "fts5" << QStringList{};
    }
    void ValidatesVirtualTables()
    {
        QFETCH(QString, name);
        QFETCH(QString, module);
        QFETCH(QStringList, errors);
        TSQLiteVirtualTableInfo table;
        table.SetTableName(name);
        table.SetModuleName(module);
        // Starting with an entry already in the list shows that validation appends its messages
        // and keeps what was there.
        QStringList found{QStringLiteral("earlier")};
        ValidateVirtualTableInfo(&table, found);
        QCOMPARE(found, QStringList{QStringLiteral("earlier")} + errors);
        // A null table is accepted and adds no message. With both parts missing the list therefore
        // stays at 2 + 1 = 3 entries.
        ValidateVirtualTableInfo(nullptr, found);
        QCOMPARE(found.size(), errors.size() + 1);
    }
};

// Supplies a main with a QCoreApplication, so the test needs no display. The moc include after it
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SQLiteSchemaItemsTest)
#include "SQLiteSchemaItemsTest.moc"
