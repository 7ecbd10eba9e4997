// The table editor on real database files: the exact scripts of each form, the changes that
// must fall back to the rebuild, every script run on a database with rows and compared with the
// design, the rename that keeps other tables' foreign keys, the warnings, the coalesced
// regeneration, forgotten sources and destinations, the quoting restore and the script store.
#include "schema/TSQLiteTableEditor.h"

#include "foundation/TDestroyObservers.h"
#include "schema/SQLGeneration.h"
#include "schema/TableEditorTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TEdit = std::function<void(TSQLiteTableInfo &dest)>;

// The cast gives null when the table has no such column, and the edits below use the result
// unchecked, so a name passed here must exist in the setup the edit is paired with.
TSQLiteFieldInfo *Field(TSQLiteTableInfo &table, const QString &name)
{
    return qobject_cast<TSQLiteFieldInfo *>(table.FieldByName(name));
}

// Removes the column from the design only. Constraints, indexes and triggers that mention it stay
// as they are, which is why several tests pair a drop with a second edit that rewrites the
// mention.
void DropColumn(TSQLiteTableInfo &table, const QString &name)
{
    table.Fields()->Remove(table.FieldByName(name));
}

// Returns the new field so that an edit can chain one more property onto it, such as SetUnique or
// SetNotNull. Leaving out the last argument passes a null string as the default value, which is
// how the edits ask for a column without a DEFAULT clause.
TSQLiteFieldInfo *AddColumn(TSQLiteTableInfo &table, const QString &name, const QString &type,
                            const QString &defaultValue = QString())
{
    TSQLiteFieldInfo *field = AddField(table, name, type);
    field->SetDefaultValue(defaultValue);
    return field;
}

// The check is filled in before it is handed over: after the move the local pointer is empty and
// the collection owns the object.
void AddTableCheck(TSQLiteTableInfo &table, const QString &name, const QString &expression)
{
    auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
    check->SetConstraintName(name);
    check->SetExpression(expression);
    table.CheckConstraints()->Add(std::move(check));
}

// The edits the tables below name.
const QMap<QString, TEdit> &Edits()
{
    // Built once, on the first call, and shared by all rows. The keys are the strings the data
    // tables use, and some tests split an edit at '+' and apply the parts in turn, so a key must
    // not contain that character. Looking up an unknown key in this const map gives an empty
    // function, and calling that throws std::bad_function_call instead of skipping the edit.
    static const QMap<QString, TEdit> edits{
        {"rename t to u", [](TSQLiteTableInfo &t) { t.SetTableName(QStringLiteral("u")); }},
        {"rename t to T", [](TSQLiteTableInfo &t) { t.SetTableName(QStringLiteral("T")); }},
        {"drop b", [](TSQLiteTableInfo &t) { DropColumn(t, QStringLiteral("b")); }},
        {"drop a", [](TSQLiteTableInfo &t) { DropColumn(t, QStringLiteral("a")); }},
        {"drop id", [](TSQLiteTableInfo &t) { DropColumn(t, QStringLiteral("id")); }},
        {"add c", [](TSQLiteTableInfo &t) { AddColumn(t, QStringLiteral("c"), QStringLiteral("TEXT"), "'x'"); }},
        {"b to c, a to b",
         [](TSQLiteTableInfo &t) {
             // b has to give up its name first. In the other order the design would hold two
             // columns called b for a moment.
             t.FieldByName(QStringLiteral("b"))->SetFieldName(QStringLiteral("c"));
             t.FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("b"));
         }},
        {"new index", [](TSQLiteTableInfo &t) { AddIndex(t, QStringLiteral("ix_new"), {QStringLiteral("a")}); }},
        {"index where",
         [](TSQLiteTableInfo &t) {
             // Takes the first index of the design, so a setup used with this edit must create an
             // index, and the one to change must come first.
             qobject_cast<TSQLiteIndexInfo *>(t.Indexes()->Items(0))->SetWhere(QStringLiteral("a IS NOT NULL"));
         }},
        {"b unique", [](TSQLiteTableInfo &t) { Field(t, QStringLiteral("b"))->SetUnique(true); }},
        {"add unique c",
         [](TSQLiteTableInfo &t) { AddColumn(t, QStringLiteral("c"), QStringLiteral("TEXT"))->SetUnique(true); }},
        {"add not null c",
         [](TSQLiteTableInfo &t) { AddColumn(t, QStringLiteral("c"), QStringLiteral("TEXT"))->SetNotNull(true); }},
        {"add c current_timestamp",
         [](TSQLiteTableInfo &t) { AddColumn(t, QStringLiteral("c"), QStringLiteral("TEXT"), "CURRENT_TIMESTAMP"); }},
        {"add c (expression)",
         [](TSQLiteTableInfo &t) { AddColumn(t, QStringLiteral("c"), QStringLiteral("INTEGER"), "(1 + 2)"); }},
        {"add generated c",
         [](TSQLiteTableInfo &t) {
             AddColumn(t, QStringLiteral("c"), QStringLiteral("TEXT"))->SetGeneratedExpr(QStringLiteral("a || b"));
         }},
        {"add key k",
         [](TSQLiteTableInfo &t) {
             // The column must exist in the design before the key can name it. The setup for this
             // edit has no primary key of its own.
             AddColumn(t, QStringLiteral("k"), QStringLiteral("INTEGER"));
             AddKeyColumn(t, QStringLiteral("k"));
         }},
        {"add c references t with default",
         [](TSQLiteTableInfo &t) {
             // The default 3 is the id of a row in the main setup, so the existing rows point at a
             // real parent once they are filled with it. SQLite refuses ADD COLUMN for a
             // REFERENCES column with a non-null default while foreign keys are enforced.
             AddColumn(t, QStringLiteral("c"), QStringLiteral("INTEGER"), "3");
             AddForeignKey(t, {QStringLiteral("c")}, QStringLiteral("t"), {QStringLiteral("id")});
         }},
        {"add c in the middle",
         [](TSQLiteTableInfo &t) {
             // Built by hand because the column has to land at position 1, between id and a, and
             // ADD COLUMN can only append. Insert takes a raw pointer, so release() gives up
             // ownership to the collection.
             auto field = std::make_unique<TSQLiteFieldInfo>();
             field->SetFieldName(QStringLiteral("c"));
             field->SetSQLType(QStringLiteral("TEXT"));
             t.Fields()->Insert(1, field.release());
         }},
        {"swap a and b",
         [](TSQLiteTableInfo &t) {
             // The detour through tmp keeps the names in the design distinct at each step. It ends
             // with the old a called b and the old b called a, so the editor has to follow the
             // fields themselves: a comparison of names alone would find nothing changed.
             t.FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("tmp"));
             t.FieldByName(QStringLiteral("b"))->SetFieldName(QStringLiteral("a"));
             t.FieldByName(QStringLiteral("tmp"))->SetFieldName(QStringLiteral("b"));
         }},
        {"a not null", [](TSQLiteTableInfo &t) { Field(t, QStringLiteral("a"))->SetNotNull(true); }},
        {"add table check", [](TSQLiteTableInfo &t) { AddTableCheck(t, QStringLiteral("ck_a"), "a <> ''"); }},
        {"drop table check", [](TSQLiteTableInfo &t) { t.CheckConstraints()->Delete(0); }},
        {"strict", [](TSQLiteTableInfo &t) { t.SetStrict(true); }},
        {"without rowid", [](TSQLiteTableInfo &t) { t.SetWithoutRowID(true); }},
        {"rename and new index",
         [](TSQLiteTableInfo &t) {
             // Each half alone has an ALTER TABLE or CREATE INDEX form, as the exact scripts show.
             // The pair is here because together they must go to the rebuild.
             t.SetTableName(QStringLiteral("u"));
             AddIndex(t, QStringLiteral("ix_new"), {QStringLiteral("a")});
         }},
        {"rename a to x", [](TSQLiteTableInfo &t) { t.FieldByName(QStringLiteral("a"))->SetFieldName("x"); }},
        // What a user also changes so that the design stays valid without the dropped column.
        {"where on a",
         [](TSQLiteTableInfo &t) {
             qobject_cast<TSQLiteIndexInfo *>(t.Indexes()->Items(0))->SetWhere(QStringLiteral("a > ''"));
         }},
        {"check on a", [](TSQLiteTableInfo &t) { t.CheckConstraints()->Items(0)->SetExpression("a <> ''"); }},
        {"no column checks", [](TSQLiteTableInfo &t) { Field(t, QStringLiteral("a"))->CheckConstraints()->Clear(); }},
        {"generated from a", [](TSQLiteTableInfo &t) { Field(t, QStringLiteral("g"))->SetGeneratedExpr("a || 'x'"); }},
        {"trigger reads a",
         [](TSQLiteTableInfo &t) {
             qobject_cast<TSQLiteTriggerInfo *>(t.Triggers()->Items(0))
                 ->SetTriggerBody(QStringLiteral("SELECT new.a;"));
         }},
        {"update of a",
         [](TSQLiteTableInfo &t) {
             // Replaces the whole column list, so the trigger no longer mentions b when b is
             // dropped from the same design.
             auto *trigger = qobject_cast<TSQLiteTriggerInfo *>(t.Triggers()->Items(0));
             trigger->SetDatabaseEvent(QStringLiteral("UPDATE OF"));
             trigger->SetColumns({QStringLiteral("a")});
         }},
        {"no foreign keys", [](TSQLiteTableInfo &t) { t.ForeignKeys()->Clear(); }},
    };
    return edits;
}

// A savepoint works both inside and outside an open transaction. As the outermost one its release
// commits; nested, it leaves the decision to the transaction around it. These constants are in the
// form Compact gives: statements without semicolons, joined by " | ".
const QString Savepoint = QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction]");
const QString Release = QStringLiteral("RELEASE [tallowin_apply_design_transaction]");
const QString RebuildOpen = QStringLiteral("PRAGMA [main].legacy_alter_table = on | PRAGMA [main].foreign_keys = off | "
                                           "SAVEPOINT [tallowin_apply_design_transaction]");
// Undoes the opening from the inside out. foreign_keys can only be switched back on once the
// savepoint is released, for the same reason it is switched off before it.
const QString RebuildClose = QStringLiteral("RELEASE [tallowin_apply_design_transaction] | PRAGMA [main].foreign_keys "
                                            "= on | PRAGMA [main].legacy_alter_table = off");

// Has the same three columns as the main table but no line breaks, so that ADD COLUMN is tested
// without a layout to preserve.
QString OneLineTable()
{
    return QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT)");
}

// createSQL must come without its final semicolon and must accept the standard rows, so it needs
// the columns id, a and b and constraints those rows satisfy. Tables that cannot take them bring
// their own INSERT instead. The extra SQL runs last, so triggers created there do not fire for the
// setup rows.
QString Setup(const QString &createSQL, const QString &more = QString())
{
    return createSQL + u';' + MainTableRows() + more;
}

} // namespace

// Most tests follow one path: a fixture opens a database built from the setup SQL, an edit changes
// the fixture's Dest, and the editor writes a script from the difference between Source and Dest.
// The script's text is compared, or it is run and the database inspected, or both. Slots ending in
// _data feed the slot of the same name one row at a time. Tests about the editor's lifetime or
// timing create editors of their own. Settings such as the restructure mode are global, so init
// and cleanup around each row are what keep rows independent.
class TSQLiteTableEditorTest : public QObject
{
    Q_OBJECT

private:
    // Each fixture asks for a new file, because the scripts change the database they run on and a
    // second row must not see the result of the first.
    TDatabaseFiles FFiles;

private Q_SLOTS:
    void initTestCase() { RegisterForSchemaTests(); }
    // Qt Test calls init before and cleanup after each row, not just each slot. Rows that set
    // trmRebuild or turn on quoting restore rely on this: left in place, the mode would turn the
    // ALTER TABLE scripts expected elsewhere into rebuilds.
    void init() { ApplyDefaultStyle(); }
    void cleanup() { ApplyDefaultStyle(); }

    void WritesTheExactScriptOfEachForm_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("rebuilds");

        const QString main = Setup(MainTableSQL());
        // legacy_alter_table is switched off here, the opposite of the rebuild, because this
        // rename is the real one: SQLite should carry the new name into other objects that mention
        // the table.
        QTest::newRow("rename") << main << "rename t to u"
                                << "PRAGMA [main].legacy_alter_table = off | " + Savepoint +
                                       " | ALTER TABLE [main].[t] RENAME TO [u] | " + Release
                                << false;
        // SQLite compares table names without regard to letter case, so renaming t straight to T
        // fails because the name is already in use. The step through a temporary name avoids that
        // clash.
        QTest::newRow("rename in letter case only")
            << main << "rename t to T"
            << "PRAGMA [main].legacy_alter_table = off | " + Savepoint +
                   " | ALTER TABLE [main].[t] RENAME TO [_tallowin_temp_table_1] | ALTER TABLE "
                   "[main].[_tallowin_temp_table_1] RENAME TO [T] | " +
                   Release
            << false;
        QTest::newRow("drop column") << main << "drop b"
                                     << Savepoint + " | ALTER TABLE [main].[t] DROP COLUMN [b] | " + Release << false;
        // ADD COLUMN appends the definition to the stored text without a line break of its own,
        // which would spoil a table written one column per line. The script therefore rewrites the
        // stored text so that [c] gets its own line. sqlite_master only accepts the UPDATE while
        // writable_schema is on, and the quotes around x are doubled because the whole text is
        // itself a string literal.
        QTest::newRow("add column, one per line")
            << main << "add c"
            << Savepoint +
                   " | ALTER TABLE [main].[t] ADD COLUMN [c] TEXT DEFAULT 'x' | PRAGMA writable_schema = on | UPDATE "
                   "[main].[sqlite_master] SET [sql] = 'CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  "
                   "b TEXT,\r\n  [c] TEXT DEFAULT ''x''\r\n)' WHERE [type] = 'table' AND [name] = 't' | PRAGMA "
                   "writable_schema = off | " +
                   Release
            << false;
        // With all columns on one line there is no layout to keep, so the script stops after ADD
        // COLUMN and leaves the schema table alone.
        QTest::newRow("add column, one line")
            << Setup(OneLineTable()) << "add c"
            << Savepoint + " | ALTER TABLE [main].[t] ADD COLUMN [c] TEXT DEFAULT 'x' | " + Release << false;
        // RENAME COLUMN fails if the new name is taken, so the script must order the renames by
        // which name is free: b becomes c first, and only then can a become b. Compare the swap
        // further down, where neither rename can go first.
        QTest::newRow("renames in two passes")
            << main << "b to c, a to b"
            << Savepoint +
                   " | ALTER TABLE [main].[t] RENAME COLUMN [b] TO [c] | ALTER TABLE [main].[t] RENAME COLUMN [a] TO "
                   "[b] | " +
                   Release
            << false;
        QTest::newRow("new index") << main << "new index"
                                   << Savepoint + " | CREATE INDEX [main].[ix_new] ON [t]([a]) | " + Release << false;
        // SQLite cannot alter an index in place, so it is dropped and created again under the same
        // name. The second index is in the setup to show that an unchanged one is left out of the
        // script.
        QTest::newRow("index where")
            << Setup(MainTableSQL(), QStringLiteral("CREATE INDEX ix_a ON t(a); CREATE INDEX ix_b ON t(b);"))
            << "index where"
            << Savepoint +
                   " | DROP INDEX [main].[ix_a] | CREATE INDEX [main].[ix_a]\r\nON [t]([a])\r\nWHERE\r\n  [a] IS "
                   "NOT NULL | " +
                   Release
            << false;
        // The rowid is copied by name so that rows keep their numbers even in a table without an
        // INTEGER PRIMARY KEY. Here id is such a key, so [rowid] and [id] carry the same value.
        // Naming the columns on both sides keeps the copy independent of their order.
        const QString insert = QStringLiteral("INSERT INTO [main].[t]([rowid], [id], [a], [b])\r\nSELECT [rowid], "
                                              "[id], [a], [b]\r\nFROM [main].[_tallowin_temp_table_1]");
        // The old table is moved aside first, so that the new one can be created under the final
        // name and filled from it. The old table goes last, once its rows have been copied.
        QTest::newRow("rebuild")
            << main << "b unique"
            << RebuildOpen +
                   " | ALTER TABLE [main].[t] RENAME TO [_tallowin_temp_table_1] | "
                   "CREATE TABLE [main].[t](\r\n  [id] INTEGER PRIMARY KEY, \r\n  [a] TEXT, \r\n  [b] TEXT UNIQUE) | " +
                   insert + " | DROP TABLE IF EXISTS [main].[_tallowin_temp_table_1] | " + RebuildClose
            << true;
        // Index names are unique in a schema, so ix_a has to be dropped before it can be created
        // for the new table. Both objects come back after the copy: a trigger that already existed
        // then would fire AFTER INSERT for each copied row.
        QTest::newRow("rebuild with an index and a trigger")
            << Setup(MainTableSQL(), QStringLiteral("CREATE INDEX ix_a ON t(a);"
                                                    "CREATE TRIGGER g AFTER INSERT ON t BEGIN SELECT 1; END;"))
            << "b unique"
            << RebuildOpen +
                   " | DROP INDEX [main].[ix_a] | DROP TRIGGER [main].[g] | ALTER TABLE [main].[t] RENAME TO "
                   "[_tallowin_temp_table_1] | CREATE TABLE [main].[t](\r\n  [id] INTEGER PRIMARY KEY, \r\n  [a] TEXT, "
                   "\r\n  "
                   "[b] TEXT UNIQUE) | " +
                   insert +
                   " | DROP TABLE IF EXISTS [main].[_tallowin_temp_table_1] | CREATE INDEX [main].[ix_a] ON [t]([a]) | "
                   "CREATE TRIGGER [main].[g] AFTER INSERT ON [t]\r\nBEGIN\r\n  SELECT 1;\r\nEND | " +
                   RebuildClose
            << true;
    }
    // Compares the text first and runs the same script afterwards, so a row fails both when the
    // wording changes and when the wording is as expected but does not produce the design.
    void WritesTheExactScriptOfEachForm()
    {
        QFETCH(QString, setup);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        QFETCH(bool, rebuilds);
        TEditorFixture fixture(FFiles.NewFile(), setup);
        QVERIFY(fixture.Source);
        Edits()[edit](*fixture.Dest);
        const QStringList script = fixture.Script();
        QCOMPARE(Compact(script), expected);
        QVERIFY(EntriesAreStatements(script));
        // Read after Script(), because the answer describes the script that was generated, not the
        // design in general.
        QCOMPARE(fixture.Editor.ScriptRebuildsTable(), rebuilds);
        VerifyAppliedScript(fixture, script);
    }

    void PatchedCreateTextIsStoredAndIntact()
    {
        // Checks the result of the schema patch in the database itself; the script text alone
        // cannot show what SQLite ends up storing.
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL()));
        Edits()["add c"](*fixture.Dest);
        // The entries carry their own semicolons and line ends, so joining them with nothing
        // between gives a runnable script.
        fixture.Database->Execute(fixture.Script().join(QString()));
        // The doubled quotes of the UPDATE statement must have collapsed to single ones here:
        // ''x'' in the script is 'x' in the stored text.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 't'")),
                 QStringLiteral("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT,\r\n  [c] TEXT "
                                "DEFAULT 'x'\r\n)"));
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
        // Row 7 was written before the column existed, and ADD COLUMN does not rewrite rows, so
        // the x read here comes from the column's default.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("SELECT c FROM t WHERE id = 7")), QStringLiteral("x"));
    }

    void NewTableGetsTheRebuildFrameWithoutCopy()
    {
        // The empty last argument leaves the fixture without a source table. The main table is
        // still created, so the script has to work in a database that is not empty.
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL()), QString());
        AddColumn(*fixture.Dest, QStringLiteral("id"), QStringLiteral("INTEGER"));
        AddColumn(*fixture.Dest, QStringLiteral("name"), QStringLiteral("TEXT"));
        const QStringList script = fixture.Script();
        QCOMPARE(Compact(script),
                 RebuildOpen + " | CREATE TABLE [main].[n](\r\n  [id] INTEGER, \r\n  [name] TEXT) | " + RebuildClose);
        QVERIFY(fixture.Editor.ScriptRebuildsTable());
        VerifyAppliedScript(fixture, script);
    }

    // Each row is a change that ALTER TABLE cannot make, or that the editor is expected not to try
    // with it. An edit may hold several steps joined by '+'. applyError is empty when the script
    // must succeed; otherwise it is a part of the message that running it must raise.
    void FallsBackToTheRebuild_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("rebuildMode");
        QTest::addColumn<QString>("applyError");
        const QString main = Setup(MainTableSQL());
        // The last two arguments are optional, as few rows need them: by default the restructure
        // mode is left alone and the script has to run without an error.
        const auto add = [](const char *name, const QString &setup, const char *edit, bool mode = false,
                            const QString &applyError = QString()) {
            QTest::newRow(name) << setup << QString::fromLatin1(edit) << mode << applyError;
        };
        // ADD COLUMN refuses a UNIQUE or PRIMARY KEY column.
        add("added UNIQUE column", main, "add unique c");
        // Rows cannot get a value for it: the copy fails inside the savepoint, which undoes it all.
        add("added NOT NULL column without default", main, "add not null c", false,
            QStringLiteral("NOT NULL constraint failed: t.c"));
        // This row and the next have defaults that are not constants. ADD COLUMN refuses both
        // kinds when the table has rows, since old rows would need a value worked out for them.
        add("added column with CURRENT_TIMESTAMP", main, "add c current_timestamp");
        add("added column with an expression default", main, "add c (expression)");
        add("added generated column", main, "add generated c");
        // The table starts without a key, with rowids 3 and 7. As an INTEGER PRIMARY KEY the new k
        // is another name for the rowid, so the copied rowids supply its values although the old
        // table has no such column.
        add("added key column",
            QStringLiteral("CREATE TABLE t(\r\n  a TEXT,\r\n  b TEXT\r\n);"
                           "INSERT INTO t(rowid, a, b) VALUES (3, 'a3', 'b3'), (7, 'a7', 'b7');"),
            "add key k");
        add("added column with a foreign key and a default", main, "add c references t with default");
        add("column added in the middle", main, "add c in the middle");
        // Neither rename can run first, because each new name is still taken by the other column.
        add("two columns swapping names", main, "swap a and b");
        // From here on the rows drop a column that another part of the table uses, which makes
        // SQLite refuse DROP COLUMN. The second step removes the mention from the design, so the
        // reason for the rebuild is visible only in the source table.
        add("drop column of a partial index's WHERE", Setup(MainTableSQL(), "CREATE INDEX ix ON t(a) WHERE b > '';"),
            "drop b+where on a");
        add("drop column of a table CHECK",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT,\r\n  CHECK (b <> '')\r\n)"),
            "drop b+check on a");
        add("drop column of another column's CHECK",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT CHECK (a <> b),\r\n  b TEXT\r\n)"),
            "drop b+no column checks");
        add("drop column of a generated expression",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT,\r\n  g TEXT AS (b || "
                  "'x')\r\n)"),
            "drop b+generated from a");
        add("drop column of a trigger body",
            Setup(MainTableSQL(), "CREATE TRIGGER g AFTER INSERT ON t BEGIN SELECT new.b; END;"),
            "drop b+trigger reads a");
        add("drop column of a trigger's UPDATE OF",
            Setup(MainTableSQL(), "CREATE TRIGGER g AFTER UPDATE OF b ON t BEGIN SELECT 1; END;"),
            "drop b+update of a");
        // Brings its own rows because b must be null or the id of an existing row. The parents
        // come first: 7 points at 3, and 11 points at 7.
        add("drop column of a foreign key",
            QStringLiteral(
                "CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b INTEGER REFERENCES t(id)\r\n);"
                "INSERT INTO t VALUES (3, 'a3', NULL), (7, 'a7', 3), (11, 'a11', 7);"),
            "drop b+no foreign keys");
        add("drop key column", main, "drop id");
        add("drop UNIQUE column",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT UNIQUE\r\n)"), "drop b");
        add("NOT NULL change", main, "a not null");
        add("adding a table CHECK", main, "add table check");
        add("dropping a named table CHECK",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT,\r\n  CONSTRAINT ck CHECK (a "
                  "<> '')\r\n)"),
            "drop table check");
        // Without a name the constraint can only be told apart by its place and expression, so
        // this row covers a different case from the named one above.
        add("dropping an unnamed table CHECK",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT,\r\n  CHECK (a <> '')\r\n)"),
            "drop table check");
        add("making the table STRICT", main, "strict");
        add("making the table WITHOUT ROWID", main, "without rowid");
        // The edit given here is not looked up. The test recognises this row by its name and
        // switches the setting off instead, so the row name and the comparison in the test must
        // stay the same.
        add("leaving WITHOUT ROWID",
            Setup("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT\r\n) WITHOUT ROWID"),
            "without rowid");
        // Either change alone has a short script. Together they are expected to take the rebuild.
        add("rename with an index change", main, "rename and new index");
        // These two rows repeat edits that get a plain ALTER TABLE in the exact scripts. Only the
        // mode differs, so they show that trmRebuild overrides the shorter form.
        add("single ADD COLUMN under trmRebuild", main, "add c", true);
        add("single DROP COLUMN under trmRebuild", main, "drop b", true);
    }
    void FallsBackToTheRebuild()
    {
        QFETCH(QString, setup);
        QFETCH(QString, edit);
        QFETCH(bool, rebuildMode);
        QFETCH(QString, applyError);
        // Set before the fixture exists, so that the editor works under this mode from its first
        // script. cleanup puts the default back.
        if (rebuildMode)
            SetTableRestructureMode(TRestructureMode::trmRebuild);
        TEditorFixture fixture(FFiles.NewFile(), setup);
        QVERIFY(fixture.Source);
        if (QString(QTest::currentDataTag()) == QLatin1StringView("leaving WITHOUT ROWID"))
            fixture.Dest->SetWithoutRowID(false);
        else
            for (const QString &step : edit.split(u'+'))
                Edits()[step](*fixture.Dest);
        const QStringList script = fixture.Script();
        // On failure the message shows the whole script, which tells which shorter form was chosen
        // by mistake.
        QVERIFY2(fixture.Editor.ScriptRebuildsTable(), qPrintable(Compact(script)));
        QVERIFY(EntriesAreStatements(script));
        // The rowid can be copied only if both tables have one. Turning WITHOUT ROWID on takes it
        // from the destination, turning it off means the source had none, and in both cases a
        // script that names [rowid] would fail.
        const bool withoutRowID = fixture.Source->WithoutRowID() || fixture.Dest->WithoutRowID();
        QCOMPARE(script.join(QString()).contains(QStringLiteral("[rowid]")), !withoutRowID);
        for (const TBaseFieldInfo *field : *fixture.Dest->Fields())
            if (!qobject_cast<const TSQLiteFieldInfo *>(field)->GeneratedExpr().isEmpty())
                QVERIFY(
                    !script.join(QString()).contains(QStringLiteral("[%1]\r\nSELECT").arg(field->FieldName().Value)));
        if (applyError.isEmpty()) {
            VerifyAppliedScript(fixture, script);
            return;
        }
        // Taken before the script runs, as the state the database must return to.
        const QStringList columnsBefore = DesignColumns(*fixture.Source);
        const QString message = RaisedMessage([&] { fixture.Database->Execute(script.join(QString())); });
        QVERIFY2(message.contains(applyError), qPrintable(message));
        // The failed INSERT undoes only itself, so the rename and the new table are still pending
        // in the open savepoint. ROLLBACK TO undoes them but keeps the savepoint, and RELEASE then
        // closes it.
        fixture.Database->Execute(QStringLiteral("ROLLBACK TO tallowin_apply_design_transaction;"
                                                 "RELEASE tallowin_apply_design_transaction"));
        QCOMPARE(EngineColumns(*fixture.Database, QStringLiteral("t")), columnsBefore);
        // The three original rows are back under the old table name, so moving the table aside was
        // undone as well.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("SELECT group_concat(id) FROM t")),
                 QStringLiteral("3,7,11"));
    }

    void RenameWithRebuildCarriesTheNewNameIntoReferences()
    {
        const QString file = FFiles.NewFile();
        // The child row points at id 7 of the main table, so there is a real reference to keep
        // through both the rebuild and the rename.
        TEditorFixture fixture(file, Setup(MainTableSQL(), "CREATE TABLE child(id INTEGER PRIMARY KEY, "
                                                           "t_id INTEGER REFERENCES t(id));"
                                                           "INSERT INTO child VALUES (1, 7);"));
        fixture.Dest->SetTableName(QStringLiteral("u"));
        Field(*fixture.Dest, QStringLiteral("b"))->SetUnique(true);
        const QStringList script = fixture.Script();
        // The table is rebuilt under its old name t, and the rename to u comes last. Until then
        // legacy mode keeps child's reference on t; it is switched off just before the final
        // rename so that SQLite rewrites the reference to u. Creating the new table as u at once
        // would leave child pointing at a table that no longer exists.
        QCOMPARE(
            Compact(script),
            RebuildOpen +
                " | ALTER TABLE [main].[t] RENAME TO [_tallowin_temp_table_1] | CREATE TABLE [main].[t](\r\n  [id] "
                "INTEGER PRIMARY KEY, \r\n  [a] TEXT, \r\n  [b] TEXT UNIQUE) | INSERT INTO [main].[t]([rowid], "
                "[id], [a], [b])\r\nSELECT [rowid], [id], [a], [b]\r\nFROM [main].[_tallowin_temp_table_1] | DROP "
                "TABLE IF EXISTS [main].[_tallowin_temp_table_1] | PRAGMA [main].legacy_alter_table = off | ALTER "
                "TABLE [main].[t] RENAME TO [u] | " +
                RebuildClose);
        VerifyAppliedScript(fixture, script);
        TDLSQLiteDatabase &database = *fixture.Database;
        // SQLite puts the new name in double quotes when it rewrites a reference, whatever quoting
        // style the script itself uses.
        QVERIFY(
            database.GetStringValue("SELECT sql FROM sqlite_master WHERE name = 'child'").contains("REFERENCES \"u\""));
        QCOMPARE(database.GetStringValue(QStringLiteral("PRAGMA foreign_key_check")), QString());
        // With enforcement on, this insert works only if the reference resolves to u and finds id
        // 11 there. It would fail if child still named t.
        database.Execute(QStringLiteral("PRAGMA foreign_keys = on; INSERT INTO child VALUES (2, 11)"));
        QCOMPARE(database.GetStringValue(QStringLiteral("SELECT count(*) FROM child")), QStringLiteral("2"));
    }

    void WarnsAboutViewsAndTriggers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        // SQLite does not adapt a view to a dropped column, so the user has to be told.
        QTest::newRow("dropped column used by a view")
            << Setup(MainTableSQL(), "CREATE VIEW v AS SELECT a FROM t;") << "drop a"
            << "Column a is used by view v.\r\n";
        // The second step forces the rebuild. There the new column name is simply part of CREATE
        // TABLE, no RENAME COLUMN runs, and SQLite has no occasion to rewrite new.a in the
        // trigger.
        QTest::newRow("column renamed in a rebuild, used by a trigger")
            << Setup(MainTableSQL(), "CREATE TABLE log(x); CREATE TRIGGER g AFTER INSERT ON t BEGIN INSERT INTO log "
                                     "VALUES (new.a); END;")
            << "rename a to x+b unique"
            << "Column a is used by trigger g, which this change will not update.\r\n";
        // Here RENAME COLUMN runs and SQLite rewrites the view by itself, so a warning would be
        // wrong.
        QTest::newRow("column renamed by ALTER")
            << Setup(MainTableSQL(), "CREATE VIEW v AS SELECT a FROM t;") << "rename a to x" << QString();
    }
    void WarnsAboutViewsAndTriggers()
    {
        QFETCH(QString, setup);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        TEditorFixture fixture(FFiles.NewFile(), setup);
        for (const QString &step : edit.split(u'+'))
            Edits()[step](*fixture.Dest);
        // The returned script is not needed. The call is made so that the warnings read next
        // belong to the edited design. The script is not run, as the warnings announce objects the
        // change would break.
        fixture.Script();
        QCOMPARE(fixture.Editor.DependencyWarnings(), expected);
    }

    void RegenerationIsCoalescedAndStored()
    {
        // Counts how often a script is built, then passes the call on so that the editor still
        // does its normal work.
        struct TCountingEditor : TSQLiteTableEditor
        {
            int Builds = 0;
            void GetSQL(QStringList &sql) override
            {
                ++Builds;
                TSQLiteTableEditor::GetSQL(sql);
            }
        };
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL(), "CREATE VIEW v AS SELECT b FROM t;"));
        // Detaches the fixture's own editor, so that the script and warnings found on Dest can
        // come only from the counting one.
        fixture.Editor.SetDestTableInfo(nullptr);
        TCountingEditor editor;
        editor.SetSourceTableInfo(fixture.Source);
        editor.SetDestTableInfo(fixture.Dest.get());
        // Ten name changes end where they began, at t, and one column is dropped. A correct script
        // therefore holds only the DROP COLUMN and no trace of the names in between.
        for (int i = 1; i <= 9; ++i)
            fixture.Dest->SetTableName(QStringLiteral("u%1").arg(i));
        fixture.Dest->SetTableName(QStringLiteral("t"));
        DropColumn(*fixture.Dest, QStringLiteral("b"));
        // Changes only schedule a build. Nothing has run yet because control has not gone back to
        // the event loop.
        QCOMPARE(editor.Builds, 0);
        QTRY_VERIFY(editor.Modified());
        // Handles whatever is still queued, so that a second build waiting behind the first would
        // be counted.
        QCoreApplication::processEvents();
        QCOMPARE(editor.Builds, 1);
        // The editor writes the finished script back onto the destination, joined into one text,
        // where it can be read without access to the editor.
        QCOMPARE(fixture.Dest->ChangeScript(), QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction];\r\nALTER "
                                                              "TABLE [main].[t] DROP COLUMN [b];\r\nRELEASE "
                                                              "[tallowin_apply_design_transaction];\r\n"));
        QCOMPARE(fixture.Dest->ChangeWarnings(), QStringLiteral("Column b is used by view v.\r\n"));

        // A destination equal to the source: nothing to do.
        auto unchanged = CloneObject(*fixture.Source);
        editor.SetDestTableInfo(unchanged.get());
        QTRY_VERIFY(!editor.Modified());
        QCOMPARE(unchanged->ChangeScript(), QString());
        QCOMPARE(unchanged->ChangeWarnings(), QString());
    }

    // The editor watches objects it does not own. Either may be destroyed first, even with a build
    // scheduled, and the editor must drop its pointer at once.
    void DestroyedSourceAndDestinationAreForgotten()
    {
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL()));
        // Clones, so that the test can destroy both objects itself without touching the ones the
        // fixture holds.
        auto source = CloneObject(*fixture.Source);
        auto dest = CloneObject(*fixture.Source);
        TSQLiteTableEditor editor;
        editor.SetSourceTableInfo(source.get());
        editor.SetDestTableInfo(dest.get());
        // The rename schedules a build just before the destination goes away, so the scheduled
        // work finds its object gone.
        dest->SetTableName(QStringLiteral("u"));
        dest.reset();
        QCOMPARE(editor.DestTableInfo(), nullptr);
        source.reset();
        QCOMPARE(editor.SourceTableInfo(), nullptr);
        QStringList sql;
        // With neither table set, the result is an empty script and not an error.
        editor.GetSQL(sql);
        QVERIFY(sql.isEmpty());
        QTRY_COMPARE(editor.Modified(), false);
    }

    // The mapping decides which old column fills which new one in a rebuild, so it has to follow
    // the design as it changes.
    void MappingFollowsTheDestinationsColumns()
    {
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL()));
        // Prints one entry as source>dest and marks the rowid's entry with a star, so the first
        // line below reads: the rowid, then three columns under unchanged names.
        const auto mapping = [&] {
            QStringList pairs;
            for (const TColumnMapping *entry : fixture.Editor.ColumnMapping())
                pairs << QStringLiteral("%1%2>%3").arg(entry->IsRowID() ? "*" : "", entry->SourceField(),
                                                       entry->DestField());
            return pairs.join(u' ');
        };
        QCOMPARE(mapping(), QStringLiteral("*rowid>rowid id>id a>a b>b"));
        // The source side keeps the old spelling, because the copy reads from the old table.
        fixture.Dest->FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("A"));
        QCOMPARE(mapping(), QStringLiteral("*rowid>rowid id>id a>A b>b"));
        DropColumn(*fixture.Dest, QStringLiteral("b"));
        QCOMPARE(mapping(), QStringLiteral("*rowid>rowid id>id a>A"));
        // A column named like a dropped one is a new column, not the old one back.
        AddColumn(*fixture.Dest, QStringLiteral("b"), QStringLiteral("TEXT"));
        QCOMPARE(mapping(), QStringLiteral("*rowid>rowid id>id a>A"));
        // A table without a rowid has nothing to copy it into, so the starred entry disappears.
        fixture.Dest->SetWithoutRowID(true);
        fixture.Editor.ResetColumnMapping();
        QCOMPARE(mapping(), QStringLiteral("id>id a>a b>b"));
    }

    // Dropping or renaming a column both count as structure, while a table rename and index
    // changes have kinds of their own and can appear together.
    void ChangeKindsFollowTheDifferences_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QString() << "";
        QTest::newRow("rename") << "rename t to u"
                                << "rename";
        QTest::newRow("index") << "new index"
                               << "indexes";
        QTest::newRow("column") << "drop b"
                                << "structure";
        QTest::newRow("column renamed") << "rename a to x"
                                        << "structure";
        QTest::newRow("rename and index") << "rename and new index"
                                          << "rename indexes";
        QTest::newRow("strict") << "strict"
                                << "structure";
    }
    void ChangeKindsFollowTheDifferences()
    {
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL()));
        if (!edit.isEmpty())
            Edits()[edit](*fixture.Dest);
        const TTableChanges changes = fixture.Editor.GetChanges();
        QStringList kinds;
        // The order of this list fixes the order of the words in the result, so a rename with an
        // index change reads "rename indexes" and not the reverse.
        const QList<QPair<TTableChange, QString>> names{{TTableChange::tcCreate, "create"},
                                                        {TTableChange::tcRename, "rename"},
                                                        {TTableChange::tcIndexes, "indexes"},
                                                        {TTableChange::tcTriggers, "triggers"},
                                                        {TTableChange::tcStructure, "structure"}};
        for (const auto &[change, name] : names)
            if (changes.Contains(change))
                kinds << name;
        QCOMPARE(kinds.join(u' '), expected);
        // An empty set of changes and an empty script must go together: a kind without a script
        // would lose the change, and a script without a kind would offer a change that is not
        // there.
        QStringList script;
        fixture.Editor.GetSQL(script);
        QCOMPARE(script.isEmpty(), expected.isEmpty());
    }

    // SQLite knows the rowid under three names, and a column with one of them hides it. They are
    // tried in the order rowid, _rowid_, oid and compared without letter case, so a column RowID
    // leads to _rowid_. An empty result means that the rowid cannot be reached, or that there is
    // none.
    void RowIDAliasSkipsTakenNames_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("withoutRowID");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"a"} << false << "rowid";
        QTest::newRow("rowid taken") << QStringList{"RowID"} << false << "_rowid_";
        QTest::newRow("two taken") << QStringList{"rowid", "_ROWID_"} << false << "oid";
        QTest::newRow("all taken") << QStringList{"rowid", "_rowid_", "OID"} << false << QString();
        QTest::newRow("without rowid") << QStringList{"a"} << true << QString();
    }
    void RowIDAliasSkipsTakenNames()
    {
        QFETCH(QStringList, columns);
        QFETCH(bool, withoutRowID);
        QFETCH(QString, expected);
        // Exists only in memory; the routine needs the columns and the WITHOUT ROWID setting, not
        // a database.
        TSQLiteTableInfo table;
        for (const QString &column : columns)
            AddField(table, column, QStringLiteral("TEXT"));
        table.SetWithoutRowID(withoutRowID);
        QCOMPARE(RowIDAlias(table), expected);
    }

    // When SQLite rewrites an object after a rename, it puts the new name in double quotes. Each
    // row names one object affected by its edit and the text expected once the brackets are back.
    void RestoresQuotingAfterARename_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("column") << "rename a to x"
                                << "ix"
                                << "CREATE INDEX ix ON t([x])";
        QTest::newRow("table") << "rename t to u"
                               << "v"
                               << "CREATE VIEW v AS SELECT [a] FROM [u]";
    }
    void RestoresQuotingAfterARename()
    {
        QFETCH(QString, edit);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        // Switched on before the fixture is made, so the script carries the explanatory comment as
        // its last entry.
        SetRestoreQuotingStyle(true);
        TEditorFixture fixture(FFiles.NewFile(),
                               Setup(MainTableSQL(), "CREATE VIEW v AS SELECT [a] FROM t; CREATE INDEX ix ON t(a);"));
        Edits()[edit](*fixture.Dest);
        const QStringList script = fixture.Script();
        QCOMPARE(script.last(), QuotingComment());
        // Leaves out that last entry, which is only a comment, and runs the statements before it.
        fixture.Database->Execute(script.mid(0, script.size() - 1).join(QString()));
        QStringList post;
        // Asked for after the script has run, since the text to repair exists only once SQLite has
        // rewritten the objects.
        fixture.Editor.GetPostApplySQL(post);
        QVERIFY(!post.isEmpty());
        QCOMPARE(post.first(), QStringLiteral("SAVEPOINT [tallowin_restore_quoting_transaction];\r\n"));
        QCOMPARE(post.last(), QStringLiteral("RELEASE [tallowin_restore_quoting_transaction];\r\n"));
        // Makes sure that SQLite did write double quotes. Without this the comparison after the
        // repair could pass with nothing repaired.
        const QString engineText = fixture.Database->GetStringValue(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE name = %1").arg(SQLStringLiteral(object)));
        QVERIFY2(engineText.contains(u'"'), qPrintable(engineText));
        fixture.Database->Execute(post.join(QString()));
        QCOMPARE(fixture.Database->GetStringValue(
                     QStringLiteral("SELECT sql FROM sqlite_master WHERE name = %1").arg(SQLStringLiteral(object))),
                 expected);
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

        // With the setting off, the same editor and the same database must yield no statements at
        // all.
        SetRestoreQuotingStyle(false);
        QStringList none;
        fixture.Editor.GetPostApplySQL(none);
        QVERIFY(none.isEmpty());
    }

    void RenameFailureMessageExplainsABrokenObject()
    {
        // SQLite lets a table be dropped while a view still reads it. The view stays behind
        // broken, and a later rename of the unrelated table t trips over it, because the rename
        // checks the whole schema.
        TEditorFixture fixture(FFiles.NewFile(), Setup(MainTableSQL(), "CREATE TABLE gone(x);"
                                                                       "CREATE VIEW broken AS SELECT x FROM gone;"
                                                                       "DROP TABLE gone;"));
        Edits()["rename t to u"](*fixture.Dest);
        QString error;
        try {
            fixture.Database->Execute(fixture.Script().join(QString()));
        } catch (const ECustomException &e) {
            error = e.Message();
        }
        // Confirms that SQLite's own wording has the phrase expected here, before the error is
        // turned into a message.
        QVERIFY2(error.toLower().contains(QStringLiteral("error in ")), qPrintable(error));
        const QString message = GetRenameFailureMessage(error, true);
        QVERIFY(message.startsWith(QStringLiteral("This change was not applied, because another object in the "
                                                  "database no longer works:\r\n\r\n    ")));
        QVERIFY(message.endsWith(QStringLiteral("Correct or drop the object named above, then try again. Nothing "
                                                "has been changed.")));
        // The explanation is given only for this kind of error with the flag set. With the flag
        // off, or for an unrelated error such as a disk failure, the result is empty.
        QCOMPARE(GetRenameFailureMessage(error, false), QString());
        QCOMPARE(GetRenameFailureMessage(QStringLiteral("disk I/O error"), true), QString());
    }

    void StrictConversionUsesGetSQLDirectly()
    {
        // Uses its own rows because b must hold values that convert to integers. The column is
        // TEXT, so 30 is stored as the text '30' at first.
        TEditorFixture fixture(FFiles.NewFile(),
                               MainTableSQL() + "; INSERT INTO t VALUES (3, 'x', 30), (7, 'y', NULL), (11, 'z', -5);");
        auto clone = CloneObject(*fixture.Source);
        clone->SetStrict(true);
        Field(*clone, QStringLiteral("b"))->SetSQLType(QStringLiteral("INTEGER"));
        // STRICT tables accept only bare type names, so a length left over from the old type would
        // make CREATE TABLE fail.
        Field(*clone, QStringLiteral("b"))->SetSize(QString());
        TSQLiteTableEditor editor;
        editor.SetSourceTableInfo(fixture.Source);
        editor.SetDestTableInfo(clone.get());
        QStringList script;
        // Called directly, without waiting for the scheduled build, so the script is available at
        // once.
        editor.GetSQL(script);
        QVERIFY(editor.ScriptRebuildsTable());
        fixture.Database->Execute(script.join(QString()));
        QVERIFY(fixture.Database->GetStringValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 't'"))
                    .endsWith(QStringLiteral("STRICT")));
        // Prints each row as rowid:value:type. The text '30' arrives as the integer 30, null stays
        // null, and the rowids 3, 7 and 11 are unchanged. The type matters because the value alone
        // looks the same as text and as a number.
        QCOMPARE(
            fixture.Database->GetStringValue(QStringLiteral("SELECT group_concat(rowid || ':' || "
                                                            "coalesce(b, 'null') || ':' || typeof(b), ',') FROM t")),
            QStringLiteral("3:30:integer,7:null:null,11:-5:integer"));
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    void TextRoutines()
    {
        // Each line gets its own prefix, and the last one gets a line end even though the input
        // has none.
        QCOMPARE(CommentLines(QStringLiteral("one\r\ntwo")), QStringLiteral("-- one\r\n-- two\r\n"));
        // A message of only spaces counts as no error.
        QCOMPARE(ApplyResultComment(QStringLiteral("  ")), QStringLiteral("-- This executed with no errors.\r\n"));
        QCOMPARE(ApplyResultComment(QStringLiteral("no such table: x")),
                 QStringLiteral("-- Error: no such table: x\r\n"));
        QVERIFY(QuotingComment().startsWith(QStringLiteral("-- Renaming a table or a column makes SQLite rewrite")));
        QVERIFY(QuotingComment().endsWith(QStringLiteral("> Quote identifiers.\r\n")));
    }

    void LastScriptStoreIgnoresLetterCase()
    {
        // Scripts are found by database name and table name together, both compared without letter
        // case.
        StoreLastScript(QStringLiteral("Main DB"), QStringLiteral("Orders"), QStringLiteral("script one"));
        QCOMPARE(FindLastScript(QStringLiteral("MAIN db"), QStringLiteral("orders")), QStringLiteral("script one"));
        // Different capitals reach the same entry, so this replaces the first script instead of
        // adding a second.
        StoreLastScript(QStringLiteral("main db"), QStringLiteral("ORDERS"), QStringLiteral("script two"));
        QCOMPARE(FindLastScript(QStringLiteral("Main DB"), QStringLiteral("Orders")), QStringLiteral("script two"));
        // A blank table name is not a usable key, so the script is not kept.
        StoreLastScript(QStringLiteral("Main DB"), QStringLiteral(" "), QStringLiteral("ignored"));
        QCOMPARE(FindLastScript(QStringLiteral("Main DB"), QStringLiteral(" ")), QString());
        // Storing a script of only white space leaves nothing to find, so the earlier script does
        // not come back.
        StoreLastScript(QStringLiteral("Main DB"), QStringLiteral("Orders"), QStringLiteral("  \r\n"));
        QCOMPARE(FindLastScript(QStringLiteral("Main DB"), QStringLiteral("Orders")), QString());
    }
};

// Runs the tests with a QCoreApplication and no GUI. An application object is still needed,
// because the delayed regeneration depends on an event loop.
QTEST_GUILESS_MAIN(TSQLiteTableEditorTest)
#include "TSQLiteTableEditorTest.moc"
