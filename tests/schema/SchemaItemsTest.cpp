// The engine-neutral schema items: announcements, Owner, a column rename or removal carried
// into the indexes, cloning and comparison through the published properties, and the creation
// order of items.
#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "schema/MetadataSorting.h"
#include "schema/SchemaTestSupport.h"
#include "schema/TBaseTableInfo.h"
#include "schema/TBaseViewInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <QRandomGenerator>
#include <QTest>

#include <random>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Appends a column to the table's Fields list, which takes ownership. The returned pointer is
// borrowed, so a test may use it only until the column leaves the table.
TBaseFieldInfo *AddBaseField(TBaseTableInfo &table, const QString &name)
{
    auto field = std::make_unique<TBaseFieldInfo>();
    field->SetFieldName(name);
    // Fetched before the move, because field is null once the list has taken it.
    TBaseFieldInfo *raw = field.get();
    table.Fields()->Add(std::move(field));
    return raw;
}

// Builds an index with one entry per name and hands it to the table's Indexes list. Nothing here
// checks the names against the table's columns, so a test can store "B" or "[Id]" for a column
// called b or Id. The returned pointer is borrowed from the list.
TBaseIndexInfo *AddBaseIndex(TBaseTableInfo &table, const QString &name, const QStringList &columns)
{
    auto index = std::make_unique<TBaseIndexInfo>();
    index->SetIndexName(name);
    for (const QString &column : columns) {
        auto field = std::make_unique<TBaseIndexFieldInfo>();
        field->SetFieldName(column);
        index->IndexFields()->Add(std::move(field));
    }
    TBaseIndexInfo *raw = index.get();
    // The index already holds its columns when it joins the table, so the table receives it
    // complete.
    table.Indexes()->Add(std::move(index));
    return raw;
}

// Copies the column names in index order, so that the result is a snapshot: a list taken before a
// rename or removal does not follow the later change.
QStringList IndexColumnNames(const TBaseIndexInfo &index)
{
    QStringList names;
    for (const TBaseIndexFieldInfo *field : *index.IndexFields())
        names.append(field->FieldName());
    return names;
}

// The caller owns the table. References lists elsewhere in these tests store the plain pointer
// from get(), so the unique_ptr has to stay in scope while a sort or comparison follows such a
// reference.
std::unique_ptr<TSQLiteTableInfo> TableNamed(const QString &name)
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->SetTableName(name);
    return table;
}

// Gives the names in list order, which is how a test reads the outcome of a sort. The result of
// the cast is used directly, so the list may hold only TMetadataBaseItem objects.
QStringList NamesOf(const std::vector<QObject *> &items)
{
    QStringList names;
    for (const QObject *item : items)
        names.append(qobject_cast<const TMetadataBaseItem *>(item)->Name());
    return names;
}

} // namespace

// Each slot builds small tables in memory, changes them, and checks both the resulting state and
// what was announced on the way. Recorders and probes are attached after the setup, so that only
// the change under test is counted. The slots share no members and can run in any order; the only
// common state is the registration made in initTestCase. The later slots turn to sorting, first
// with fixed lists, then with seeded random ones whose order is checked pair by pair or against a
// plain reference sort.
class SchemaItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the first test, so the registrations stand for the whole
    // class.
    void initTestCase() { RegisterForSchemaTests(); }

    void SetterAnnouncesOnlyARealChange()
    {
        TBaseTableInfo table;
        table.SetTableName(QStringLiteral("Orders"));
        // The recorder starts after the first name is set, so that assignment is not in its list.
        TAnnouncements announced(table);
        table.SetTableName(QStringLiteral("Orders"));
        // A new table is expected to be not temporary, so setting false changes nothing and must
        // stay silent.
        table.SetIsTemporary(false);
        QVERIFY(announced.Names.isEmpty());
        // Only the case of one letter differs from "Orders", and that already counts as a real
        // change.
        table.SetTableName(QStringLiteral("orders"));
        QCOMPARE(announced.Names, QStringList{QStringLiteral("TableName")});
    }

    // Qt Test pairs this slot with the one of the same name without _data and runs that one once
    // per row.
    void FullSQLTypeLeavesPrecisionOut_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("size and scale") << "10"
                                        << ""
                                        << "2"
                                        << "NUMERIC(10, 2)";
        // A scale is written only behind a size: without one, the 2 is dropped together with the
        // brackets.
        QTest::newRow("scale without size") << ""
                                            << ""
                                            << "2"
                                            << "NUMERIC";
        // The precision 5 must not show up anywhere, neither in place of the size nor beside it.
        QTest::newRow("size only") << "8"
                                   << "5"
                                   << ""
                                   << "NUMERIC(8)";
    }
    void FullSQLTypeLeavesPrecisionOut()
    {
        QFETCH(QString, size);
        QFETCH(QString, precision);
        QFETCH(QString, scale);
        QFETCH(QString, expected);
        TBaseFieldInfo field;
        field.SetSQLType(QStringLiteral("NUMERIC"));
        field.SetSize(size);
        field.SetPrecision(precision);
        field.SetScale(scale);
        QCOMPARE(field.FullSQLType(), expected);
    }

    void ContainerListsSetAndClearOwner()
    {
        TBaseTableInfo table;
        TBaseFieldInfo *field = AddBaseField(table, QStringLiteral("a"));
        TBaseIndexInfo *index = AddBaseIndex(table, QStringLiteral("ix"), {QStringLiteral("a")});
        QCOMPARE(field->Owner(), &table);
        QCOMPARE(index->Owner(), &table);
        // The owner is the item directly above: a column entry of an index belongs to the index,
        // not to the table.
        QCOMPARE(index->IndexFields()->Items(0)->Owner(), index);
        // Extract hands the item back to the caller, so it goes straight into a unique_ptr.
        // Leaving the list must also reset the owner.
        std::unique_ptr<TBaseIndexInfo> extracted(table.Indexes()->Extract(index));
        QCOMPARE(extracted->Owner(), nullptr);
    }

    // A change travels up one level at a time: the item changes, its container announces the list
    // that holds it, and the container above that does the same.
    void AColumnChangeIsAnnouncedOnTheTableUnderTheListName()
    {
        TBaseTableInfo table;
        TBaseFieldInfo *field = AddBaseField(table, QStringLiteral("a"));
        TBaseIndexInfo *index = AddBaseIndex(table, QStringLiteral("ix"), {QStringLiteral("a")});
        TAnnouncements onTable(table);
        TAnnouncements onIndex(*index);
        field->SetSQLType(QStringLiteral("TEXT"));
        // The table names its list, "Fields", and not the property "SQLType" that changed inside
        // the column.
        QCOMPARE(onTable.Names, QStringList{QStringLiteral("Fields")});
        index->IndexFields()->Items(0)->SetSortOrder(QStringLiteral("DESC"));
        // The order counts here: the list itself comes first, then the display text that is
        // derived from it.
        QCOMPARE(onIndex.Names, (QStringList{QStringLiteral("IndexFields"), QStringLiteral("IndexFieldsDisplay")}));
        // Only the last name is checked, so the number of announcements the table makes for this
        // one change is left open.
        QCOMPARE(onTable.Names.last(), QStringLiteral("Indexes"));
    }

    // The table's column is called Id and is renamed to Key; stored is the spelling the index uses
    // for it. Letter case does not matter for the match, so id and ID both become Key.
    void RenameIsCarriedIntoIndexColumns_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same case") << "Id"
                                   << "Key";
        QTest::newRow("lower case") << "id"
                                    << "Key";
        QTest::newRow("upper case") << "ID"
                                    << "Key";
        // The brackets are part of the compared text, so "[Id]" is not taken for Id and stays as
        // it is.
        QTest::newRow("in brackets") << "[Id]"
                                     << "[Id]";
        // Idx begins with Id, which shows that whole names are matched and not prefixes.
        QTest::newRow("other column") << "Idx"
                                      << "Idx";
    }
    // Looks at the index at two moments of one rename: inside the table's rename event and inside
    // the column's own announcement. With "id" stored, the event must still see "id", while the
    // announcement must already see "Key".
    void RenameIsCarriedIntoIndexColumns()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TBaseTableInfo table;
        TBaseFieldInfo *field = AddBaseField(table, QStringLiteral("Id"));
        TBaseIndexInfo *index = AddBaseIndex(table, QStringLiteral("ix"), {stored});
        QStringList seenByEvent;
        table.SetOnFieldRename([&](QObject *sender, const QString &oldName, const QString &newName) {
            // A failed QCOMPARE returns from the lambda only; the failure is recorded all the
            // same, and the test goes on.
            QCOMPARE(sender, &table);
            seenByEvent << oldName << newName << IndexColumnNames(*index);
        });
        QStringList atAnnouncement;
        TAnnouncements announced(*field);
        // A local class cannot carry Q_OBJECT. It does not need to, since AddObserver takes a
        // pointer to an ordinary member function.
        struct TProbe : QObject
        {
            TBaseIndexInfo *Index = nullptr;
            QStringList *Seen = nullptr;
            void Changed(QObject *, const QString &name)
            {
                // Other property names are ignored, so the snapshot belongs to the announcement of
                // the rename itself.
                if (name == QLatin1String("FieldName"))
                    *Seen = IndexColumnNames(*Index);
            }
        } probe;
        probe.Index = index;
        probe.Seen = &atAnnouncement;
        field->AddObserver(&probe, &TProbe::Changed);
        field->SetFieldName(QStringLiteral("Key"));
        // The probe is destroyed before the table that owns the column, so it has to leave the
        // column's observers first.
        field->RemoveObserver(&probe, &TProbe::Changed);
        // The event sees the index before it changes; the column announces after it changed.
        QCOMPARE(seenByEvent, (QStringList{QStringLiteral("Id"), QStringLiteral("Key"), stored}));
        // Still holds an empty list if FieldName was never announced, so this also proves that the
        // probe was called.
        QCOMPARE(atAnnouncement, QStringList{expected});
        QCOMPARE(announced.Names, QStringList{QStringLiteral("FieldName")});
    }

    // Covers the three cases for an index when a column goes: it loses its only column and is
    // dropped, it loses one of several and is kept, or it does not use the column at all.
    void RemovingAColumnIsCarriedIntoIndexes()
    {
        TBaseTableInfo table;
        AddBaseField(table, QStringLiteral("a"));
        TBaseFieldInfo *b = AddBaseField(table, QStringLiteral("b"));
        TBaseFieldInfo *c = AddBaseField(table, QStringLiteral("c"));
        // Stored as "B" for the column b, so the removal has to match without regard to case.
        AddBaseIndex(table, QStringLiteral("only_b"), {QStringLiteral("B")});
        TBaseIndexInfo *ab = AddBaseIndex(table, QStringLiteral("a_b"), {QStringLiteral("a"), QStringLiteral("b")});
        QStringList deleted;
        table.SetOnFieldDelete([&](QObject *, const QString &name) { deleted << name; });
        table.Fields()->Remove(b);
        // Of only_b and a_b just one is left: only_b had no column but b, while a_b goes on with a
        // alone.
        QCOMPARE(table.Indexes()->Count(), 1);
        QCOMPARE(table.Indexes()->Items(0), ab);
        QCOMPARE(IndexColumnNames(*ab), QStringList{QStringLiteral("a")});
        // A column no index uses leaves the indexes alone, but the event still fires.
        table.Fields()->Remove(c);
        QCOMPARE(table.Indexes()->Count(), 1);
        // The event reports each removed column once, in the order of removal, whether or not an
        // index used it.
        QCOMPARE(deleted, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    }

    // An extracted column lives on in the caller's hands, but for the table it is as gone as a
    // removed one.
    void ExtractingAColumnCountsAsRemoval()
    {
        TBaseTableInfo table;
        TBaseFieldInfo *field = AddBaseField(table, QStringLiteral("a"));
        AddBaseIndex(table, QStringLiteral("ix"), {QStringLiteral("a")});
        // While the column is in the list it carries a rename handler, the link by which a rename
        // gets to the table's indexes.
        QVERIFY(field->OnRename());
        std::unique_ptr<TBaseFieldInfo> extracted(table.Fields()->Extract(field));
        // The handler must go with the extraction; otherwise a rename of the free column would
        // still act on the table.
        QVERIFY(!extracted->OnRename());
        QCOMPARE(extracted->Owner(), nullptr);
        // The index ix had only the column a, so it disappears although the column object still
        // exists.
        QCOMPARE(table.Indexes()->Count(), 0);
        // Renaming the extracted column no longer reaches the table.
        extracted->SetFieldName(QStringLiteral("b"));
    }

    void OptionsStrNamesTheStrongestOption_data()
    {
        // The flags pass through the data table as a plain int and are turned back into an option
        // set with fromInt.
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("unique") << int(TIndexOption::ixUnique) << "UNIQUE";
        QTest::newRow("primary") << int(TIndexOption::ixPrimary) << "PRIMARY KEY";
        // The primary key wins over the unique flag, and the two texts are never joined.
        QTest::newRow("both") << int(TIndexOption::ixPrimary | TIndexOption::ixUnique) << "PRIMARY KEY";
        // A sort direction has no text of its own here, so the result is empty, as it is with no
        // option set.
        QTest::newRow("descending") << int(TIndexOption::ixDescending) << "";
    }
    void OptionsStrNamesTheStrongestOption()
    {
        QFETCH(int, options);
        QFETCH(QString, expected);
        TBaseIndexInfo index;
        index.SetOptions(TIndexOptions::fromInt(options));
        QCOMPARE(index.OptionsStr(), expected);
    }

    // References are borrowed pointers to other items. They must be announced like other lists,
    // but clearing them may not destroy what they point to.
    void ReferencesAreAnnouncedAndNotOwned()
    {
        auto parent = TableNamed(QStringLiteral("parent"));
        auto child = TableNamed(QStringLiteral("child"));
        TAnnouncements announced(*child);
        child->References()->Add(parent.get());
        QCOMPARE(announced.Count(QStringLiteral("References")), 1);
        QVERIFY(ItemReferences(child.get(), parent.get()));
        // The relation has a direction: the child refers to the parent, and the parent knows
        // nothing of the child.
        QVERIFY(!ItemReferences(parent.get(), child.get()));
        child->Clear();
        QCOMPARE(child->References()->Count(), 0);
        QCOMPARE(parent->TableName().Value, QStringLiteral("parent")); // not freed
    }

    // Sets up both kinds of state on one table. Published properties (name, temporary flag,
    // columns, indexes, triggers) must arrive in the clone, while state that is merely public
    // (SQL, DDL, references, the system flag, event handlers) must stay behind.
    void FreshCloneCopiesThePublishedStateOnly()
    {
        auto table = TableNamed(QStringLiteral("t"));
        table->SetIsTemporary(true);
        table->SetSQL(QStringLiteral("CREATE TABLE t(a, b)"));
        table->SetIsSystemTable(true);
        AddField(*table, QStringLiteral("a"), QStringLiteral("INTEGER"));
        AddField(*table, QStringLiteral("b"));
        TSQLiteIndexInfo *index = AddIndex(*table, QStringLiteral("ix"), {QStringLiteral("b")});
        // The index gets its own SQL text, so that the test also covers state left out one level
        // below the table.
        index->SetSQL(QStringLiteral("CREATE INDEX ix ON t(b)"));
        index->SetOptions(TIndexOption::ixUnique);
        AddTrigger(*table, QStringLiteral("tr"), QStringLiteral("AFTER"), QStringLiteral("INSERT"), {},
                   QStringLiteral("SELECT 1;"));
        table->RefreshDDL();
        // Makes sure there is a DDL text to lose; without it, the empty DDL of the clone would
        // prove nothing.
        QVERIFY(!table->DDL().isEmpty());
        // The table refers to itself, the shortest way to have one entry that the clone must not
        // take over.
        table->References()->Add(table.get());
        table->SetOnFieldRename([](QObject *, const QString &, const QString &) {});

        std::unique_ptr<TSQLiteTableInfo> clone = CloneObject(*table);
        QCOMPARE(clone->TableName().Value, QStringLiteral("t"));
        QVERIFY(clone->IsTemporary());
        QCOMPARE(clone->Fields()->Count(), 2);
        // Another address with the same content: the clone owns new columns and does not share
        // those of the source.
        QVERIFY(clone->Fields()->Items(0) != table->Fields()->Items(0));
        // The copied columns must belong to the clone. If they still named the source as owner,
        // their changes would go to the wrong table.
        QCOMPARE(clone->Fields()->Items(0)->Owner(), clone.get());
        QCOMPARE(clone->Indexes()->Count(), 1);
        QVERIFY(clone->Indexes()->Items(0) != index);
        QVERIFY(clone->Indexes()->Items(0)->Options().testFlag(TIndexOption::ixUnique));
        QVERIFY(clone->Indexes()->Items(0)->SQL().isEmpty());
        QCOMPARE(clone->Triggers()->Count(), 1);
        QVERIFY(clone->SQL().isEmpty());
        QVERIFY(clone->DDL().isEmpty());
        QCOMPARE(clone->References()->Count(), 0);
        QVERIFY(!clone->IsSystemTable());
        QVERIFY(!clone->OnFieldRename());
        // Public-only state never makes the clone differ from its source.
        QVERIFY(ObjectsEqual(clone.get(), table.get()));
        // The second way to compare must agree with the first: equal objects give an empty list of
        // differences.
        QStringList differences;
        ListDifferentProperties(clone.get(), table.get(), differences);
        QVERIFY(differences.isEmpty());
    }

    void CopyPropertiesRefusesAnotherClass()
    {
        TSQLiteTableInfo table;
        TSQLiteViewInfo view;
        // Empty at the start, so the comparison below fails if no exception is raised at all.
        QString message;
        try {
            table.CopyProperties(view);
        } catch (const ECustomException &error) {
            message = error.Message();
        }
        QCOMPARE(message, QStringLiteral("Invalid class typecast"));
        TBaseTableInfo neutral;
        // Cleared so that the message of the first refusal cannot pass for the second one.
        message.clear();
        try {
            // The neutral table knows no engine and therefore cannot tell which index class to
            // create; the SQLite table further down can.
            neutral.CreateIndexInfo();
        } catch (const ECustomException &error) {
            message = error.Message();
        }
        QCOMPARE(message, QStringLiteral("Abstract error"));
        QVERIFY(table.CreateIndexInfo() != nullptr);
    }

    // The quoting style is no part of a name, but letter case and a schema prefix are. This is
    // stricter than the match of index columns on a rename, which ignores case.
    void IdentifierPropertiesCompareByNameNotByQuoting_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("brackets against bare") << "[Name]"
                                               << "Name" << true;
        QTest::newRow("backquotes against bare") << "`Name`"
                                                 << "Name" << true;
        QTest::newRow("double quotes against brackets") << "\"Name\""
                                                        << "[Name]" << true;
        QTest::newRow("letter case") << "Name"
                                     << "name" << false;
        QTest::newRow("schema against none") << "main.t"
                                             << "t" << false;
        // Either part may be quoted on its own, so each part has to be unquoted separately before
        // the comparison.
        QTest::newRow("quoted schema") << "[main].t"
                                       << "main.[t]" << true;
    }
    // Compares the same pair of names twice: first as column names inside a list, then directly as
    // table names. For "Name" and "name" the first round must report Fields, and the second
    // TableName alone.
    void IdentifierPropertiesCompareByNameNotByQuoting()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        auto first = TableNamed(QStringLiteral("t"));
        auto second = TableNamed(QStringLiteral("t"));
        AddField(*first, a, QStringLiteral("TEXT"));
        AddField(*second, b, QStringLiteral("TEXT"));
        QCOMPARE(ObjectsEqual(first.get(), second.get()), equal);
        QStringList differences;
        ListDifferentProperties(first.get(), second.get(), differences);
        QCOMPARE(differences.contains(QStringLiteral("Fields")), !equal);
        first->SetTableName(a);
        second->SetTableName(b);
        // Gives both columns the same spelling again, so that in the second round only the table
        // names can differ.
        second->Fields()->Items(0)->SetFieldName(a);
        // Emptied so that a name found in the first round cannot count in the second.
        differences.clear();
        ListDifferentProperties(first.get(), second.get(), differences);
        QCOMPARE(differences, equal ? QStringList() : QStringList{QStringLiteral("TableName")});
    }

    void IdentifierTypeCopiesAndConvertsAsText()
    {
        TSQLiteFieldInfo field;
        field.SetFieldName(QStringLiteral("amount"));
        field.SetUniqueConstraintName(QStringLiteral("uq"));
        std::unique_ptr<TSQLiteFieldInfo> clone;
        // Caught here so that a failed clone shows the exception's own message in the test report.
        try {
            clone = CloneObject(field);
        } catch (const ECustomException &error) {
            QFAIL(qPrintable(error.Message()));
        }
        QCOMPARE(clone->FieldName().Value, QStringLiteral("amount"));
        QCOMPARE(clone->UniqueConstraintName().Value, QStringLiteral("uq"));
        QVariant value = field.property("FieldName");
        // The property holds an identifier type, not a QString. convert changes the variant in
        // place and returns false where no conversion exists.
        QVERIFY(value.convert(QMetaType::fromType<QString>()));
        QCOMPARE(value.toString(), QStringLiteral("amount"));
        // The opposite direction: a plain QString must be accepted for the identifier property.
        QVERIFY(field.setProperty("FieldName", QStringLiteral("total")));
        QCOMPARE(field.FieldName().Value, QStringLiteral("total"));
    }

    // The rows chain the kinds as virtual table, table, view, index, trigger. In the rows with two
    // kinds the names point the other way, so a comparison that looked at names first would fail.
    void CompareMetadataItemsOrdersByKindThenName_data()
    {
        QTest::addColumn<QString>("kindA");
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<QString>("kindB");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<int>("sign");
        // Compared by character code, "abc" would come after "ABD", because small letters follow
        // capitals.
        QTest::newRow("names, case ignored") << "table"
                                             << "abc"
                                             << "table"
                                             << "ABD" << -1;
        // Brackets and case both drop out, so the two names tie.
        QTest::newRow("quoted name") << "table"
                                     << "[b]"
                                     << "table"
                                     << "B" << 0;
        QTest::newRow("table before view") << "view"
                                           << "a"
                                           << "table"
                                           << "z" << 1;
        QTest::newRow("virtual table before table") << "virtual"
                                                    << "z"
                                                    << "table"
                                                    << "a" << -1;
        QTest::newRow("index after view") << "index"
                                          << "a"
                                          << "view"
                                          << "b" << 1;
        QTest::newRow("trigger after index") << "trigger"
                                             << "a"
                                             << "index"
                                             << "b" << 1;
    }
    void CompareMetadataItemsOrdersByKindThenName()
    {
        QFETCH(QString, kindA);
        QFETCH(QString, nameA);
        QFETCH(QString, kindB);
        QFETCH(QString, nameB);
        QFETCH(int, sign);
        // The return type is spelled out because the branches return pointers to different
        // classes, which a lambda could not deduce.
        auto make = [](const QString &kind, const QString &name) -> std::unique_ptr<TMetadataBaseItem> {
            if (kind == QLatin1String("view")) {
                auto view = std::make_unique<TSQLiteViewInfo>();
                view->SetViewName(name);
                return view;
            }
            if (kind == QLatin1String("virtual")) {
                auto table = std::make_unique<TSQLiteVirtualTableInfo>();
                table->SetTableName(name);
                return table;
            }
            if (kind == QLatin1String("index")) {
                auto index = std::make_unique<TSQLiteIndexInfo>();
                index->SetIndexName(name);
                return index;
            }
            if (kind == QLatin1String("trigger")) {
                auto trigger = std::make_unique<TSQLiteTriggerInfo>();
                trigger->SetTriggerName(name);
                return trigger;
            }
            // Every kind not handled above becomes an ordinary table.
            return TableNamed(name);
        };
        auto a = make(kindA, nameA);
        auto b = make(kindB, nameB);
        const int result = CompareMetadataItems(a.get(), b.get());
        // Reduces the result to -1, 0 or 1, since only its sign is fixed: 7 gives 1 - 0 = 1, and
        // -3 gives 0 - 1 = -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void SortPutsReferencedItemsFirst()
    {
        auto a = TableNamed(QStringLiteral("A"));
        auto b = TableNamed(QStringLiteral("B"));
        auto c = TableNamed(QStringLiteral("C"));
        a->References()->Add(c.get());
        // Starts in an order that is neither that of the names nor the expected one.
        std::vector<QObject *> items{c.get(), b.get(), a.get()};
        QVERIFY(SortMetadataByDependencies(items));
        // By name alone the order would be A, B, C. A refers to C, so C moves in front of A, and B
        // stays behind A.
        QCOMPARE(NamesOf(items), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    }

    void SortReportsACycle()
    {
        auto a = TableNamed(QStringLiteral("A"));
        auto b = TableNamed(QStringLiteral("B"));
        a->References()->Add(b.get());
        b->References()->Add(a.get());
        std::vector<QObject *> items{a.get(), b.get()};
        QVERIFY(!SortMetadataByDependencies(items));
        // A failed sort may leave any order, but it must not lose or double an item.
        QCOMPARE(items.size(), std::size_t(2));
        // No pass runs on an empty list, so it never settles.
        std::vector<QObject *> none;
        QVERIFY(!SortMetadataByDependencies(none));
    }

    void SortOrdersAListInPlaceWithoutNotifications()
    {
        TSQLiteTableInfoList list;
        auto *a = new TSQLiteTableInfo;
        a->SetTableName(QStringLiteral("a"));
        auto *z = new TSQLiteTableInfo;
        z->SetTableName(QStringLiteral("z"));
        list.Add(a);
        list.Add(z);
        a->References()->Add(z);
        int notifications = 0;
        // Counts calls of whatever kind, so neither a move nor a remove followed by an add could
        // go unnoticed.
        struct TCounter : QObject
        {
            int *Count = nullptr;
            void Changed(QObject *, QObject *, TQeltCollectionNotification) { ++*Count; }
        } counter;
        counter.Count = &notifications;
        // Attached after both tables were added, so those additions are not counted.
        list.AddObserver(&counter, &TCounter::Changed);
        QVERIFY(SortMetadataByDependencies(list));
        list.RemoveObserver(&counter, &TCounter::Changed);
        // The names alone would keep a in front; the reference from a to z turns the two round.
        QCOMPARE(list.Items(0), z);
        QCOMPARE(notifications, 0);
    }

    void SortOfGeneratedSchemasPutsEveryReferenceFirst_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        // Gives 9 tables for seed 1 up to 29 for seed 6.
        for (int seed = 1; seed <= 6; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 5 + seed * 4;
    }
    void SortOfGeneratedSchemasPutsEveryReferenceFirst()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        // A fixed seed makes each row repeatable, so a failing schema can be built again by
        // running the same row.
        QRandomGenerator random{quint32(seed)};
        std::vector<std::unique_ptr<TSQLiteTableInfo>> tables;
        for (int i = 0; i < count; ++i)
            tables.push_back(TableNamed(QStringLiteral("t%1").arg(random.bounded(1000))));
        // References only to tables made earlier: no cycle.
        for (int i = 1; i < count; ++i)
            for (int n = random.bounded(3); n > 0; --n)
                tables[std::size_t(i)]->References()->Add(tables[std::size_t(random.bounded(i))].get());
        std::vector<QObject *> items;
        for (auto &table : tables)
            items.push_back(table.get());
        // The creation order would already satisfy every reference, so the list is shuffled to
        // give the sort real work.
        std::shuffle(items.begin(), items.end(), std::mt19937(unsigned(seed)));
        QVERIFY(SortMetadataByDependencies(items));
        // Goes through all pairs: no item may refer to one that stands behind it. The names are
        // not checked here.
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                QVERIFY(!ItemReferences(qobject_cast<TMetadataBaseItem *>(items[i]),
                                        qobject_cast<TMetadataBaseItem *>(items[j])));
        // One back reference closes a cycle.
        tables.front()->References()->Add(tables.back().get());
        // Both directions are added because the first and last table need not be connected
        // otherwise; together they form a cycle of two.
        tables.back()->References()->Add(tables.front().get());
        QVERIFY(!SortMetadataByDependencies(items));
    }

    // The sort of schema items finds moves through each item's references; it must give the
    // order and result of the plain passes that ask every later item, also on cycles, self
    // references, references to items outside the list and items that occur twice.
    void SortOfSchemaItemsMatchesThePlainPasses_data()
    {
        // extraReferences counts random references added without regard to creation order. With 0
        // the schema has no cycle; with more, cycles can arise but need not.
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("extraReferences");
        QTest::addColumn<bool>("repeatAnItem");
        for (int seed = 1; seed <= 8; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("acyclic %1").arg(seed))) << seed << 4 + seed * 3 << 0 << false;
        for (int seed = 1; seed <= 8; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("cycles %1").arg(seed))) << seed << 3 + seed * 2 << seed << false;
        // Twelve items plus a repeated one, and two extra references on top.
        QTest::newRow("an item twice") << 3 << 12 << 2 << true;
        // With a single item, every random pick is index 0, so the one extra reference points from
        // the item to itself.
        QTest::newRow("one item") << 4 << 1 << 1 << false;
    }
    // Runs two sorts on copies of one shuffled list and demands the same flag and the same order.
    // It does not say which flag is right, so it also serves schemas whose cycles are left to
    // chance.
    void SortOfSchemaItemsMatchesThePlainPasses()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QFETCH(int, extraReferences);
        QFETCH(bool, repeatAnItem);
        QRandomGenerator random{quint32(seed)};
        std::vector<std::unique_ptr<TMetadataBaseItem>> owned;
        for (int i = 0; i < count; ++i) {
            // Tables and views, a few names shared so that ties occur.
            const QString name = QStringLiteral("n%1").arg(random.bounded(count));
            if (random.bounded(3) == 0) {
                auto view = std::make_unique<TSQLiteViewInfo>();
                view->SetViewName(name);
                owned.push_back(std::move(view));
            } else {
                owned.push_back(TableNamed(name));
            }
        }
        // Never put into the list to sort. A reference to it must neither upset the sort nor count
        // as unmet.
        TSQLiteTableInfo outside;
        for (int i = 1; i < count; ++i)
            for (int n = random.bounded(3); n > 0; --n)
                owned[std::size_t(i)]->References()->Add(owned[std::size_t(random.bounded(i))].get());
        for (int n = 0; n < extraReferences; ++n) {
            // Source and target are drawn independently, so the target may be a later item, an
            // earlier one or the source itself.
            TMetadataBaseItem *from = owned[std::size_t(random.bounded(count))].get();
            from->References()->Add(owned[std::size_t(random.bounded(count))].get());
            from->References()->Add(&outside);
        }
        std::vector<QObject *> items;
        for (auto &item : owned)
            items.push_back(item.get());
        // Adds the same pointer again, not a copy, so one item holds two places in the list.
        if (repeatAnItem)
            items.push_back(owned.front().get());
        std::shuffle(items.begin(), items.end(), std::mt19937(unsigned(seed)));

        // Copied after the shuffle, so both sorts start from the same order and ties between equal
        // names can be compared.
        std::vector<QObject *> plain = items;
        // The reference sort: it gets the order and the relation as two functions and asks about
        // pairs of items, without reading any References list itself.
        const bool plainSettled = SortByDependencies(
            plain,
            [](const QObject *a, const QObject *b) {
                return CompareMetadataItems(qobject_cast<const TMetadataBaseItem *>(a),
                                            qobject_cast<const TMetadataBaseItem *>(b));
            },
            [](const QObject *a, const QObject *b) {
                return ItemReferences(qobject_cast<const TMetadataBaseItem *>(a),
                                      qobject_cast<const TMetadataBaseItem *>(b));
            });
        const bool settled = SortMetadataByDependencies(items);
        QCOMPARE(settled, plainSettled);
        // Compares pointers and not names, so two items of the same name in swapped places are
        // noticed as well.
        QVERIFY(items == plain);
    }
};

// Needs no GUI application. The moc output is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(SchemaItemsTest)
#include "SchemaItemsTest.moc"
