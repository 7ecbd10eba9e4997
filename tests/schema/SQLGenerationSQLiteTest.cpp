// The SQL generation against the real engine: a corpus of items built in code covers every
// column and table constraint, partial and expression indexes, every trigger timing and event,
// a view with a column list and an fts5 table. Every text a routine writes for it prepares
// (the three forms SQLite lacks give syntax errors), and each table's script creates exactly
// what its items describe, read back through the engine's pragmas.
#include "schema/SQLGeneration.h"
#include "schema/SchemaTestSupport.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "support/SQLiteSyntaxErrors.h"
#include "support/TTestSQLite.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The result of a step while a row is ready to be read.
constexpr int SQLITE_ROW_CODE = 100;
constexpr int SQLITE_NULL_TYPE = 5;

using TRow = QMap<QString, QVariant>;

// Runs a query and returns each row as a map from column name to text. A statement that does not
// prepare gives an empty list and no error, so callers check the number of rows before they rely
// on them. Two columns of the same name in one row would share one entry.
QList<TRow> Rows(const TTestSQLiteConnection &connection, const QString &sql)
{
    const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
    sqlite3_stmt *statement = nullptr;
    QList<TRow> rows;
    // Text that holds no statement succeeds but leaves the pointer null, hence the second
    // condition. In both cases there is nothing to finalize.
    if (lib.FPrepareV2(connection.Handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != 0 || !statement)
        return rows;
    // The loop ends at anything other than a row, so an error during stepping looks like the end
    // of the result.
    while (lib.FStep(statement) == SQLITE_ROW_CODE) {
        TRow row;
        for (int i = 0; i < lib.FColumnCount(statement); ++i) {
            const QString name = QString::fromUtf8(lib.FColumnName(statement, i));
            // The type is read before the text because asking for text may convert the value. NULL
            // is kept as a null QVariant, so TextOf can tell it from an empty string.
            if (lib.FColumnType(statement, i) == SQLITE_NULL_TYPE)
                row.insert(name, QVariant());
            else
                row.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(lib.FColumnText(statement, i))));
        }
        rows.append(row);
    }
    lib.FFinalize(statement);
    return rows;
}

// The UNIQUE over a and b is needed by the two-column foreign key of the links table, since SQLite
// requires a unique key on the referenced columns. The attached aux schema is where the readings
// table is created.
const QString ParentSetup =
    QStringLiteral("CREATE TABLE parent(id INTEGER PRIMARY KEY, a INTEGER, b TEXT, UNIQUE(a, b));"
                   "ATTACH ':memory:' AS aux;");

// Adds a check to the list, which takes ownership; the returned pointer is valid only as long as
// the list keeps the item. An empty name gives an unnamed constraint.
TSQLiteCheckConstraintInfo *AddCheck(TSQLiteCheckConstraintInfoList &list, const QString &name,
                                     const QString &expression, const QString &conflict = QString())
{
    auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
    check->SetConstraintName(name);
    check->SetExpression(expression);
    check->SetConflictClause(conflict);
    // Taken before the move, which leaves check null.
    TSQLiteCheckConstraintInfo *raw = check.get();
    list.Add(std::move(check));
    return raw;
}

// Every column constraint, named, with conflict clauses; AUTOINCREMENT; a generated column; a
// column foreign key with all its rules.
std::unique_ptr<TSQLiteTableInfo> ColumnConstraintsTable()
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->BeginUpdate();
    table->SetTableName(QStringLiteral("items"));
    AddField(*table, QStringLiteral("id"), QStringLiteral("INTEGER"));
    // SQLite accepts AUTOINCREMENT only on a single key column declared exactly as INTEGER, so the
    // type above must not change.
    AddKeyColumn(*table, QStringLiteral("id"))->SetAutoincrement(true);
    table->SetPrimaryKeyConstraintName(QStringLiteral("pk_items"));
    table->SetPrimaryKeyConflictClause(QStringLiteral("FAIL"));
    TSQLiteFieldInfo *name = AddField(*table, QStringLiteral("item name"), QStringLiteral("VARCHAR"));
    name->SetSize(QStringLiteral("40"));
    name->SetNotNull(true);
    name->SetNotNullConstraintName(QStringLiteral("nn_name"));
    name->SetNotNullConflictClause(QStringLiteral("ABORT"));
    name->SetUnique(true);
    name->SetUniqueConstraintName(QStringLiteral("uq_name"));
    name->SetUniqueConflictClause(QStringLiteral("IGNORE"));
    name->SetDefaultConstraintName(QStringLiteral("df_name"));
    // Defaults are held as SQL text, so the quotes are part of the value. The engine's dflt_value
    // reports the same text, which lets the read-back compare the two directly.
    name->SetDefaultValue(QStringLiteral("'none'"));
    name->SetCollateConstraintName(QStringLiteral("co_name"));
    name->SetCollateValue(QStringLiteral("NOCASE"));
    TSQLiteFieldInfo *qty = AddField(*table, QStringLiteral("qty"), QStringLiteral("NUMERIC"));
    qty->SetSize(QStringLiteral("10"));
    qty->SetScale(QStringLiteral("2"));
    qty->SetDefaultValue(QStringLiteral("0"));
    // One check has a name and the next has none, so both spellings on the same column are
    // covered.
    AddCheck(*qty->CheckConstraints(), QStringLiteral("ck_qty"), QStringLiteral("qty >= 0"));
    AddCheck(*qty->CheckConstraints(), QString(), QStringLiteral("qty < 1000000"));
    TSQLiteFieldInfo *total = AddField(*table, QStringLiteral("total"), QStringLiteral("REAL"));
    total->SetGeneratedConstraintName(QStringLiteral("gen_total"));
    total->SetGeneratedExpr(QStringLiteral("qty * 2"));
    // A stored and a virtual generated column stand side by side because table_xinfo reports them
    // differently, as 3 and 2 in its hidden column.
    total->SetGeneratedStorage(QStringLiteral("STORED"));
    TSQLiteFieldInfo *half = AddField(*table, QStringLiteral("half"), QStringLiteral("REAL"));
    half->SetGeneratedExpr(QStringLiteral("qty / 2"));
    half->SetGeneratedStorage(QStringLiteral("VIRTUAL"));
    AddField(*table, QStringLiteral("parent_id"), QStringLiteral("INTEGER"));
    TSQLiteForeignKeyInfo *key =
        AddForeignKey(*table, {QStringLiteral("parent_id")}, QStringLiteral("parent"), {QStringLiteral("id")});
    key->SetConstraintName(QStringLiteral("fk_parent"));
    key->SetOnDeleteAction(QStringLiteral("CASCADE"));
    key->SetOnUpdateAction(QStringLiteral("SET NULL"));
    // The engine's foreign_key_list has no column for deferral, so these two clauses are covered
    // by the statement being accepted.
    key->SetDeferrable(QStringLiteral("DEFERRABLE"));
    key->SetInitially(QStringLiteral("DEFERRED"));
    // Each corpus table carries a plain note column for the forms that drop, rename and copy a
    // column. It must stay out of keys and UNIQUE constraints, because SQLite refuses to drop such
    // a column.
    AddField(*table, QStringLiteral("note"), QStringLiteral("TEXT"));
    table->EndUpdate();
    return table;
}

// Every table constraint, named, with conflict clauses, in a WITHOUT ROWID table.
std::unique_ptr<TSQLiteTableInfo> TableConstraintsTable()
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->BeginUpdate();
    table->SetTableName(QStringLiteral("links"));
    AddField(*table, QStringLiteral("a"), QStringLiteral("INTEGER"))->SetNotNull(true);
    // Part of the key but not marked NOT NULL. In a WITHOUT ROWID table SQLite makes key columns
    // NOT NULL by itself, and the read-back test accounts for that.
    AddField(*table, QStringLiteral("b"), QStringLiteral("TEXT"));
    AddField(*table, QStringLiteral("c"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("d"), QStringLiteral("TEXT"));
    AddField(*table, QStringLiteral("note"), QStringLiteral("TEXT"));
    table->SetPrimaryKeyConstraintName(QStringLiteral("pk_links"));
    table->SetPrimaryKeyConflictClause(QStringLiteral("REPLACE"));
    AddKeyColumn(*table, QStringLiteral("a"));
    AddKeyColumn(*table, QStringLiteral("b"))->SetSortOrder(QStringLiteral("DESC"));
    // SQLite's grammar takes a conflict clause after a CHECK on the table but not after one on a
    // column, so this is the only check that is given one.
    AddCheck(*table->CheckConstraints(), QStringLiteral("ck_a"), QStringLiteral("a > 0"), QStringLiteral("ROLLBACK"));
    TSQLiteUniqueConstraintInfo *unique = AddUnique(*table, {QStringLiteral("c"), QStringLiteral("d")});
    unique->SetConstraintName(QStringLiteral("uq_cd"));
    unique->SetConflictClause(QStringLiteral("ROLLBACK"));
    // Item 1 is the second column, d; c keeps the default collation.
    unique->Fields()->Items(1)->SetCollate(QStringLiteral("NOCASE"));
    // The referenced pair a, b is the one that ParentSetup declares UNIQUE. Child and parent
    // columns are matched by position, c with a and d with b.
    TSQLiteForeignKeyInfo *key = AddForeignKey(*table, {QStringLiteral("c"), QStringLiteral("d")},
                                               QStringLiteral("parent"), {QStringLiteral("a"), QStringLiteral("b")});
    key->SetConstraintName(QStringLiteral("fk_cd"));
    key->SetMatchIdentifier(QStringLiteral("SIMPLE"));
    key->SetOnDeleteAction(QStringLiteral("RESTRICT"));
    key->SetOnUpdateAction(QStringLiteral("NO ACTION"));
    key->SetDeferrable(QStringLiteral("NOT DEFERRABLE"));
    key->SetInitially(QStringLiteral("IMMEDIATE"));
    // A WITHOUT ROWID table must have a primary key, so this setting depends on the key columns
    // added above.
    table->SetWithoutRowID(true);
    table->EndUpdate();
    return table;
}

// A STRICT table in aux with a partial and an expression index and a one-column key written on
// the table.
std::unique_ptr<TSQLiteTableInfo> IndexedTable()
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->BeginUpdate();
    // The schema is part of the table name here; SplitObjectName takes it apart again wherever the
    // two are needed separately.
    table->SetTableName(QStringLiteral("aux.readings"));
    AddField(*table, QStringLiteral("k"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("x"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("y"), QStringLiteral("TEXT"));
    AddField(*table, QStringLiteral("note"), QStringLiteral("TEXT"));
    AddKeyColumn(*table, QStringLiteral("k"));
    table->SetPrimaryKeyOnTable(true);
    TSQLiteIndexInfo *partial = AddIndex(*table, QStringLiteral("ix_partial"), {QStringLiteral("x")});
    partial->SetUnique(true);
    partial->SetWhere(QStringLiteral("x > 0"));
    // The list hands out its items as a base type, and the sort order is set through the SQLite
    // class, hence the cast.
    qobject_cast<TSQLiteIndexFieldInfo *>(partial->IndexFields()->Items(0))->SetSortOrder(QStringLiteral("DESC"));
    // The leading equals sign marks an expression instead of a column name. The read-back expects
    // the engine to report no column name for it.
    TSQLiteIndexInfo *expression =
        AddIndex(*table, QStringLiteral("ix_expr"), {QStringLiteral("=lower(y)"), QStringLiteral("x")});
    qobject_cast<TSQLiteIndexFieldInfo *>(expression->IndexFields()->Items(0))->SetCollate(QStringLiteral("NOCASE"));
    // STRICT allows only a few type names. INTEGER and TEXT are among them, while a type such as
    // VARCHAR would make the statement fail.
    table->SetStrict(true);
    table->EndUpdate();
    return table;
}

// Every trigger timing and event on a table, and a temporary trigger on a main table.
std::unique_ptr<TSQLiteTableInfo> TriggeredTable()
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->BeginUpdate();
    table->SetTableName(QStringLiteral("events"));
    AddField(*table, QStringLiteral("a"), QStringLiteral("INTEGER"));
    AddField(*table, QStringLiteral("b"), QStringLiteral("TEXT"));
    AddField(*table, QStringLiteral("note"), QStringLiteral("TEXT"));
    AddTrigger(*table, QStringLiteral("tr_before_insert"), QStringLiteral("BEFORE"), QStringLiteral("INSERT"), {},
               QStringLiteral("SELECT RAISE(ABORT, 'no') WHERE new.a < 0;"));
    // This trigger has both optional parts, FOR EACH ROW and a WHEN condition. The condition goes
    // through SetWhenExpression; SetWhenClause, used for the view's trigger, holds the timing
    // instead.
    TSQLiteTriggerInfo *afterDelete =
        AddTrigger(*table, QStringLiteral("tr_after_delete"), QStringLiteral("AFTER"), QStringLiteral("DELETE"), {},
                   QStringLiteral("DELETE FROM parent WHERE id = old.a;"));
    afterDelete->SetTriggerAction(QStringLiteral("FOR EACH ROW"));
    afterDelete->SetWhenExpression(QStringLiteral("old.a > 0"));
    // The only trigger with a column list. Its body has two statements separated by a Windows line
    // break, so a body of several lines is covered too.
    AddTrigger(*table, QStringLiteral("tr_update_of"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF"),
               {QStringLiteral("a"), QStringLiteral("b")},
               QStringLiteral("UPDATE parent SET b = new.b WHERE id = new.a;\r\nSELECT 1;"));
    // The timing is left empty; SQLite accepts that and treats the trigger as BEFORE.
    AddTrigger(*table, QStringLiteral("tr_update"), QString(), QStringLiteral("UPDATE"), {},
               QStringLiteral("SELECT 2;"));
    TSQLiteTriggerInfo *temporary = AddTrigger(*table, QStringLiteral("tr_temp"), QStringLiteral("AFTER"),
                                               QStringLiteral("INSERT"), {}, QStringLiteral("SELECT 3;"));
    // A temporary trigger is recorded in the temp schema although its table is in main, so the
    // read-back has to look for it there.
    temporary->SetIsTemporary(true);
    table->EndUpdate();
    return table;
}

// Maps the name in a data row to its builder. A name that matches nothing falls through to the
// trigger table, so a new corpus table needs both a branch here and an entry in AddStyleRows.
std::unique_ptr<TSQLiteTableInfo> CorpusTable(const QString &name)
{
    if (name == QLatin1String("column constraints"))
        return ColumnConstraintsTable();
    if (name == QLatin1String("table constraints"))
        return TableConstraintsTable();
    if (name == QLatin1String("indexes"))
        return IndexedTable();
    return TriggeredTable();
}

std::unique_ptr<TSQLiteViewInfo> CorpusView()
{
    auto view = std::make_unique<TSQLiteViewInfo>();
    view->BeginUpdate();
    view->SetViewName(QStringLiteral("parent_view"));
    // Two names for the two selected columns: id becomes key and a becomes first value. One is a
    // keyword and the other holds a space, and the trigger body below uses these names, not those
    // of parent.
    view->SetColumns({QStringLiteral("key"), QStringLiteral("first value")});
    view->SetAsClause(QStringLiteral("SELECT id, a FROM parent WHERE a > 0"));
    auto trigger = std::make_unique<TSQLiteTriggerInfo>();
    trigger->SetTriggerName(QStringLiteral("tr_view_insert"));
    // Despite its name, this setter receives the timing. INSTEAD OF is the only timing SQLite
    // allows on a view.
    trigger->SetWhenClause(QStringLiteral("INSTEAD OF"));
    trigger->SetDatabaseEvent(QStringLiteral("INSERT"));
    trigger->SetTriggerBody(QStringLiteral("INSERT INTO parent(id, a) VALUES (new.key, new.\"first value\");"));
    view->Triggers()->Add(std::move(trigger));
    view->EndUpdate();
    return view;
}

std::unique_ptr<TSQLiteVirtualTableInfo> CorpusVirtualTable()
{
    auto table = std::make_unique<TSQLiteVirtualTableInfo>();
    table->SetTableName(QStringLiteral("docs"));
    table->SetModuleName(QStringLiteral("fts5"));
    // One argument per line. The first two are columns and the third is an option of fts5, so the
    // created table must show two columns.
    table->SetModuleArguments(QStringLiteral("title\r\nbody\r\ntokenize = 'porter'"));
    return table;
}

// The statements of a table's script, one by one.
QStringList ScriptStatements(const TSQLiteTableInfo &table)
{
    // The table comes first because its indexes and triggers cannot be created without it. The
    // false asks for the full form; true gives the columns only.
    QStringList statements{GetCreateTableSQL(table, false)};
    for (const TBaseIndexInfo *index : *table.Indexes())
        statements.append(GetCreateIndexSQL(table, *qobject_cast<const TSQLiteIndexInfo *>(index)));
    for (const TBaseTriggerInfo *trigger : *table.Triggers())
        statements.append(GetCreateTableTriggerSQL(table, *trigger));
    return statements;
}

QString Pragma(const TSQLiteTableInfo &table, const char *pragma, const QString &argument = QString())
{
    const TObjectName name = SplitObjectName(table.FullTableName());
    return QStringLiteral("PRAGMA %1.%2(%3)")
        .arg(QuoteIdentifier(SchemaNameOrMain(name.Schema)), QLatin1String(pragma),
             SQLStringLiteral(argument.isEmpty() ? name.Name : argument));
}

// Makes NULL visible, so a missing default or column name cannot pass as an empty string.
QString TextOf(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Crosses the four corpus tables with the two writing styles, which gives eight rows, from "column
// constraints, upper []" to "triggers, lower """.
void AddStyleRows()
{
    QTest::addColumn<QString>("corpus");
    QTest::addColumn<bool>("lowerDoubleQuotes");
    for (const char *name : {"column constraints", "table constraints", "indexes", "triggers"})
        for (bool lower : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(name), lower ? QStringLiteral("lower \"\"") : QStringLiteral("upper []"))))
                << QString::fromLatin1(name) << lower;
}

// Both settings are global and affect all SQL written afterwards, so cleanup has to set them back.
void ApplyStyle(bool lowerDoubleQuotes)
{
    TSQLBuilder::SetKeywordCase(lowerDoubleQuotes ? TSQLCase::Lower : TSQLCase::Upper);
    SetIdentifierQuotePair(lowerDoubleQuotes ? TQuoteChars::qcDoubleQuotes : TQuoteChars::qcBrackets);
}

} // namespace

class SQLGenerationSQLiteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RegisterForSchemaTests();
        // A skip in initTestCase skips the whole class, so no test below needs to ask whether the
        // library is there.
        if (!TTestSQLiteLibrary::Instance().IsLoaded())
            QSKIP(qPrintable(TTestSQLiteLibrary::Instance().LoadError()));
    }
    // Runs after each data row, also when a check returned early, so a lower case style never
    // reaches a test that sets none, such as the fts5 one.
    void cleanup() { ApplyStyle(false); }

    void EveryStatementOfATableScriptPrepares_data() { AddStyleRows(); }
    void EveryStatementOfATableScriptPrepares()
    {
        QFETCH(QString, corpus);
        QFETCH(bool, lowerDoubleQuotes);
        // Set before the table is built, so that every text from here on is written in the same
        // style.
        ApplyStyle(lowerDoubleQuotes);
        auto table = CorpusTable(corpus);
        TTestSQLiteConnection connection;
        QCOMPARE(connection.Exec(ParentSetup), QString());
        // Each statement is prepared and then run before the next one. An index or trigger does
        // not prepare until its table exists, so preparing all of them first would fail.
        for (const QString &statement : ScriptStatements(*table)) {
            QVERIFY2(connection.PrepareError(statement).isEmpty(),
                     qPrintable(connection.PrepareError(statement) + QStringLiteral(": ") + statement));
            QCOMPARE(connection.Exec(statement), QString());
        }
        // The text the table gives for itself and the one the free function writes must be the
        // same.
        QCOMPARE(table->GeneratedSQL(), GetTableDDLScript(*table));

        // The forms that change or remove what now exists.
        auto added = std::make_unique<TSQLiteFieldInfo>();
        added->SetFieldName(QStringLiteral("added"));
        added->SetSQLType(QStringLiteral("TEXT"));
        added->SetDefaultValue(QStringLiteral("'z'"));
        TColumnMappingList mappings;
        mappings.Add(std::make_unique<TColumnMapping>(QStringLiteral("note"), QStringLiteral("note")));
        const TObjectName name = SplitObjectName(table->FullTableName());
        QStringList statements{
            GetAddColumnSQL(*table, *added),
            GetDropColumnSQL(*table, QStringLiteral("note")),
            GetRenameColumnSQL(*table, QStringLiteral("note"), QStringLiteral("remark")),
            GetRenameTableInfoSQL(*table, QStringLiteral("renamed")),
            GetDeleteFromTableInfoSQL(*table),
            GetInsertSelectSQL(table->FullTableName(), table->FullTableName(), mappings),
            GetDropTableInfoSQL(*table),
            GetPragmaSQL(name.Schema, QStringLiteral("foreign_keys"), QStringLiteral("on")),
            GetPragmaIntSQL(name.Schema, QStringLiteral("user_version"), 3),
            GetBeginSQL(),
            GetSavepointSQL(QStringLiteral("tallowin_apply_design_transaction")),
            GetReleaseSavepointSQL(QStringLiteral("tallowin_apply_design_transaction")),
            GetRollbackToSavepointSQL(QStringLiteral("tallowin_apply_design_transaction")),
            GetCommitSQL(),
        };
        // Columns only keeps WITHOUT ROWID, which needs the key the form leaves out.
        if (!table->WithoutRowID())
            statements.append(
                GetCreateTableSQL(*table, true).replace(name.Name, QStringLiteral("copy_of_") + name.Name));
        // The indexes and triggers still exist at this point, because the table's DROP above is
        // only prepared; otherwise these statements would not prepare.
        for (const TBaseIndexInfo *index : *table->Indexes())
            statements.append(GetDropIndexSQL(*table, *index));
        for (const TBaseTriggerInfo *trigger : *table->Triggers())
            statements.append(GetDropTableTriggerSQL(*table, *trigger));
        // Nothing in this list is run. Each statement is checked against the same unchanged
        // schema, so note can be dropped by one and renamed by the next. COMMIT and RELEASE need
        // no open transaction for the same reason: that is checked only on execution.
        for (const QString &statement : std::as_const(statements))
            QVERIFY2(connection.PrepareError(statement).isEmpty(),
                     qPrintable(connection.PrepareError(statement) + QStringLiteral(": ") + statement));
        // This one is really executed, because SQLite refuses even to prepare an UPDATE of its
        // schema table while the setting is off.
        QCOMPARE(connection.Exec(QStringLiteral("PRAGMA writable_schema = ON")), QString());
        const QString update = GetUpdateMasterSQL(name.Schema, QStringLiteral("table"), name.Name, table->SQL());
        QVERIFY2(connection.PrepareError(update).isEmpty(), qPrintable(connection.PrepareError(update)));

        // The three ALTER forms SQLite does not have stay as written and get a syntax error.
        TSQLiteCheckConstraintInfo check;
        check.SetConstraintName(QStringLiteral("ck"));
        check.SetExpression(QStringLiteral("note <> ''"));
        // Setting and dropping NOT NULL count as one form, which is why three forms give four
        // texts. Any other error, such as an unknown column, would not be enough: the test asks
        // for a syntax error.
        for (const QString &literal :
             {GetAlterColumnNotNullSQL(*table, QStringLiteral("note"), true, QStringLiteral("FAIL")),
              GetAlterColumnNotNullSQL(*table, QStringLiteral("note"), false, QString()),
              GetAddCheckConstraintSQL(*table, check), GetDropConstraintSQL(*table, QStringLiteral("ck"))})
            QVERIFY2(IsSQLiteSyntaxError(connection.PrepareError(literal)),
                     qPrintable(literal + QStringLiteral(": ") + connection.PrepareError(literal)));
    }

    void TableScriptCreatesWhatTheItemsDescribe_data() { AddStyleRows(); }
    void TableScriptCreatesWhatTheItemsDescribe()
    {
        QFETCH(QString, corpus);
        QFETCH(bool, lowerDoubleQuotes);
        ApplyStyle(lowerDoubleQuotes);
        auto table = CorpusTable(corpus);
        TTestSQLiteConnection connection;
        QCOMPARE(connection.Exec(ParentSetup), QString());
        // Here the script runs as one text, so the separators between its statements are tested as
        // well.
        QCOMPARE(connection.Exec(GetTableDDLScript(*table)), QString());

        // Columns: name, declared type, NOT NULL, default, key position.
        const QList<TRow> columns = Rows(connection, Pragma(*table, "table_xinfo"));
        QCOMPARE(columns.size(), table->Fields()->Count());
        for (int i = 0; i < columns.size(); ++i) {
            const auto *field = qobject_cast<const TSQLiteFieldInfo *>(table->Fields()->Items(i));
            const TRow &row = columns.at(i);
            QCOMPARE(row.value(QStringLiteral("name")).toString(), field->FieldName().Value);
            QCOMPARE(row.value(QStringLiteral("type")).toString(), field->FullSQLType());
            int keyPosition = 0;
            // The engine counts key columns from 1 and gives 0 to the rest. In links, a gets 1, b
            // gets 2 and the other columns 0.
            for (int k = 0; k < table->PrimaryKeyColumns()->Count(); ++k)
                if (table->PrimaryKeyColumns()->Items(k)->FieldName() == field->FieldName().Value)
                    keyPosition = k + 1;
            // In links, b is not marked NOT NULL, but it is a key column of a WITHOUT ROWID table,
            // so the engine reports 1 for it.
            const bool notNull = field->NotNull() || (table->WithoutRowID() && keyPosition > 0);
            QCOMPARE(row.value(QStringLiteral("notnull")).toString(),
                     notNull ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(TextOf(row.value(QStringLiteral("dflt_value"))),
                     field->DefaultValue().isEmpty() ? QStringLiteral("<null>") : field->DefaultValue());
            QCOMPARE(row.value(QStringLiteral("pk")).toString(), QString::number(keyPosition));
            // The engine's marks are 0 for an ordinary column, 2 for a virtual and 3 for a stored
            // generated one. In items, half gives 2 and total gives 3.
            const QString hidden = field->GeneratedExpr().isEmpty()                       ? QStringLiteral("0")
                                   : field->GeneratedStorage() == QLatin1String("STORED") ? QStringLiteral("3")
                                                                                          : QStringLiteral("2");
            QCOMPARE(row.value(QStringLiteral("hidden")).toString(), hidden);
        }

        // Indexes made from the items' indexes: unique, partial, and their key columns.
        const QList<TRow> indexes = Rows(connection, Pragma(*table, "index_list"));
        int created = 0;
        int uniqueConstraints = 0;
        // Origin c stands for an index made by CREATE INDEX and u for one behind a UNIQUE
        // constraint. Indexes behind a primary key have their own origin and are not counted.
        for (const TRow &row : indexes) {
            if (row.value(QStringLiteral("origin")) == QLatin1String("u"))
                ++uniqueConstraints;
            if (row.value(QStringLiteral("origin")) == QLatin1String("c"))
                ++created;
        }
        QCOMPARE(created, table->Indexes()->Count());
        // A UNIQUE written on a column gets an index just like one on the table. In items the
        // single index comes from the item name column, in links from the table constraint, so
        // both kinds are added up.
        int columnUniques = 0;
        for (const TBaseFieldInfo *field : *table->Fields())
            columnUniques += qobject_cast<const TSQLiteFieldInfo *>(field)->Unique() ? 1 : 0;
        QCOMPARE(uniqueConstraints, table->UniqueConstraints()->Count() + columnUniques);
        for (const TBaseIndexInfo *baseIndex : *table->Indexes()) {
            const auto *index = qobject_cast<const TSQLiteIndexInfo *>(baseIndex);
            // Indexes are matched by name, since index_list need not return them in the order of
            // the items.
            const auto found = std::find_if(indexes.begin(), indexes.end(), [index](const TRow &row) {
                return row.value(QStringLiteral("name")).toString() == index->IndexName().Value;
            });
            // Must pass before found is read, as the end iterator points to no row.
            QVERIFY2(found != indexes.end(), qPrintable(index->IndexName().Value));
            QCOMPARE(found->value(QStringLiteral("unique")).toString(),
                     index->Unique() ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(found->value(QStringLiteral("partial")).toString(),
                     index->Where().isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
            QList<TRow> keyColumns;
            // index_xinfo also lists columns that the engine appends to locate the table row. They
            // have key 0 and are left out, so ix_partial is left with x alone.
            for (const TRow &row : Rows(connection, Pragma(*table, "index_xinfo", index->IndexName())))
                if (row.value(QStringLiteral("key")) == QLatin1String("1"))
                    keyColumns.append(row);
            QCOMPARE(keyColumns.size(), index->IndexFields()->Count());
            for (int i = 0; i < keyColumns.size(); ++i) {
                const auto *column = qobject_cast<const TSQLiteIndexFieldInfo *>(index->IndexFields()->Items(i));
                // An expression has no column name, so the engine gives NULL and the item an empty
                // name. The first column of ix_expr takes this path.
                QCOMPARE(TextOf(keyColumns.at(i).value(QStringLiteral("name"))),
                         column->FieldName().isEmpty() ? QStringLiteral("<null>") : column->FieldName());
                QCOMPARE(keyColumns.at(i).value(QStringLiteral("desc")).toString(),
                         column->SortOrder() == QLatin1String("DESC") ? QStringLiteral("1") : QStringLiteral("0"));
                // An index column without a collation of its own is reported as BINARY here, since
                // none of the indexed columns declares another one.
                QCOMPARE(keyColumns.at(i).value(QStringLiteral("coll")).toString(),
                         column->Collate().isEmpty() ? QStringLiteral("BINARY") : column->Collate());
            }
        }

        // Foreign keys: parent, child and parent columns, actions and MATCH.
        const QList<TRow> keys = Rows(connection, Pragma(*table, "foreign_key_list"));
        QStringList readBack;
        // There is one row for each column pair, and the rows of one key share an id. Each becomes
        // a line of text, so the sorted lists can be compared in one step.
        for (const TRow &row : keys)
            readBack.append(
                QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("table")).toString(),
                         row.value(QStringLiteral("from")).toString(), TextOf(row.value(QStringLiteral("to"))),
                         row.value(QStringLiteral("on_update")).toString(),
                         row.value(QStringLiteral("on_delete")).toString()) +
                u' ' + row.value(QStringLiteral("match")).toString());
        QStringList described;
        const int keyCount = table->ForeignKeys()->Count();
        for (int k = 0; k < keyCount; ++k) {
            const TSQLiteForeignKeyInfo *key = table->ForeignKeys()->Items(k);
            // The engine reports NO ACTION both when it was written and when the rule was left
            // out.
            auto orNoAction = [](const QString &action) {
                return action.isEmpty() ? QStringLiteral("NO ACTION") : action;
            };
            // SQLite numbers foreign keys from the last declared to the first, so with two keys
            // the first would get id 1. The only key of links gives "0 parent c a NO ACTION
            // RESTRICT NONE" and the same with d and b. The update rule stands before the delete
            // rule, and MATCH always reads NONE.
            for (int c = 0; c < key->ChildKey().size(); ++c)
                described.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                     .arg(QString::number(keyCount - 1 - k), key->ParentTableName().Value,
                                          key->ChildKey().at(c), key->ParentKey().value(c, QStringLiteral("<null>")),
                                          orNoAction(key->OnUpdateAction()), orNoAction(key->OnDeleteAction())) +
                                 QStringLiteral(" NONE"));
            // SQLite parses MATCH but keeps no trace of it: the text must carry it.
            if (!key->MatchIdentifier().isEmpty())
                QVERIFY(table->GeneratedSQL().contains(TSQLBuilder::GetAsKeyword(QStringLiteral(" MATCH ")) +
                                                       TSQLBuilder::GetAsKeyword(key->MatchIdentifier())));
        }
        readBack.sort();
        described.sort();
        QCOMPARE(readBack, described);

        // Triggers, the temporary one in temp.
        for (const TBaseTriggerInfo *trigger : *table->Triggers()) {
            // Temporary triggers are listed in sqlite_temp_master, the others in the sqlite_master
            // of the table's own schema.
            const QString master =
                trigger->IsTemporary()
                    ? QStringLiteral("sqlite_temp_master")
                    : QuoteIdentifier(SchemaNameOrMain(SplitObjectName(table->FullTableName()).Schema)) +
                          QStringLiteral(".sqlite_master");
            const QList<TRow> found =
                Rows(connection, QStringLiteral("SELECT tbl_name FROM %1 WHERE type = 'trigger' AND name = %2")
                                     .arg(master, SQLStringLiteral(trigger->TriggerName())));
            // Checked before first is called, which must not be used on an empty list.
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().value(QStringLiteral("tbl_name")).toString(),
                     SplitObjectName(table->FullTableName()).Name);
        }
    }

    void ViewScriptCreatesTheViewAndItsTrigger_data()
    {
        QTest::addColumn<bool>("lowerDoubleQuotes");
        QTest::newRow("upper []") << false;
        QTest::newRow("lower \"\"") << true;
    }
    void ViewScriptCreatesTheViewAndItsTrigger()
    {
        QFETCH(bool, lowerDoubleQuotes);
        ApplyStyle(lowerDoubleQuotes);
        auto view = CorpusView();
        TTestSQLiteConnection connection;
        QCOMPARE(connection.Exec(ParentSetup), QString());
        QCOMPARE(view->GeneratedSQL(), GetViewDDLScript(*view));
        QCOMPARE(connection.Exec(view->GeneratedSQL()), QString());
        QStringList names;
        for (const TRow &row : Rows(connection, QStringLiteral("PRAGMA table_info('parent_view')")))
            names.append(row.value(QStringLiteral("name")).toString());
        // The names come from the view's column list, not from the id and a that it selects.
        QCOMPARE(names, view->Columns());
        QCOMPARE(Rows(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")).size(), 1);
        // The insert reaches parent through the INSTEAD OF trigger: 5 becomes id and 7 becomes a.
        // As 7 is greater than 0, the row passes the view's condition and the next line finds
        // exactly one.
        QCOMPARE(connection.Exec(QStringLiteral("INSERT INTO parent_view VALUES (5, 7)")), QString());
        QCOMPARE(Rows(connection, QStringLiteral("SELECT * FROM parent_view")).size(), 1);
        // Only prepared, so the view stays in place.
        QVERIFY(connection.PrepareError(GetDropViewSQL(*view)).isEmpty());
        auto temporary = CorpusView();
        temporary->SetViewName(QStringLiteral("temp_view"));
        temporary->SetIsTemporary(true);
        // The trigger is not needed here, as this part is only about where the view is created.
        temporary->Triggers()->Clear();
        QCOMPARE(connection.Exec(GetCreateViewSQL(*temporary)), QString());
        QCOMPARE(Rows(connection, QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'view'")).size(), 1);
    }

    void VirtualTableScriptCreatesTheFts5Table()
    {
        auto table = CorpusVirtualTable();
        TTestSQLiteConnection connection;
        const QString sql = GetCreateVirtualTableSQL(*table);
        QCOMPARE(connection.Exec(sql), QString());
        QStringList names;
        // table_info leaves out the hidden columns that fts5 adds, so only the declared ones
        // remain. If the tokenize line had been taken for a column, there would be a third name.
        for (const TRow &row : Rows(connection, QStringLiteral("PRAGMA table_info('docs')")))
            names.append(row.value(QStringLiteral("name")).toString());
        QCOMPARE(names, (QStringList{QStringLiteral("title"), QStringLiteral("body")}));
        // These are prepared against the existing table and never run, so the order of the three
        // does not matter.
        for (const QString &statement :
             {GetDeleteFromVirtualTableSQL(*table), GetRenameVirtualTableSQL(*table, QStringLiteral("documents")),
              GetDropVirtualTableSQL(*table)})
            QVERIFY2(connection.PrepareError(statement).isEmpty(), qPrintable(connection.PrepareError(statement)));
    }
};

QTEST_GUILESS_MAIN(SQLGenerationSQLiteTest)
#include "SQLGenerationSQLiteTest.moc"
