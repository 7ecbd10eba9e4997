/*
 * Keeps an in-memory model of one SQLite connection's tables, views, virtual tables, indexes and
 * triggers in step with the database. Connection callbacks lead to a full refresh or to a version
 * check, and the refresh asks the DDL cache which rows were added, modified or deleted since the
 * last snapshot. Those rows alone are parsed again into the existing object lists; then foreign
 * keys, references between objects, the per-schema lists and the joined DDL script are derived
 * from the result. The order matters, because each derived step reads what the earlier ones have
 * filled in. Load errors are collected per object, so one unreadable statement does not stop the
 * others from loading.
 */
#include "schema/TDLSQLiteMetadata.h"

#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/IProgress.h"
#include "foundation/TLogging.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "schema/MetadataSorting.h"
#include "schema/TDDLCache.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"
#include "sql/TCreateViewStmt.h"
#include "sql/TExpr.h"
#include "sql/TSQLParser.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_map>

namespace Tallowin {

namespace {

// Dequotes before comparing, so temp, TEMP and "temp" all count. An empty schema, as an
// unqualified name gives, is not temporary.
bool IsTemp(const QString &schema)
{
    return DequoteIdentifier(schema).compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
}

// A null expression, such as the WHERE of an index that has none, becomes an empty text.
QString ExprText(const TExpr *expr)
{
    return expr ? expr->Text() : QString();
}

// The project's own exception carries its text as a QString, so it is taken from there; for other
// exceptions what() is read as UTF-8.
QString ErrorMessage(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

// For kind "table", name "orders" and message "x" the result is: Error refreshing schema for table
// "orders": x.
QString ObjectError(const QString &kind, const QString &name, const QString &message)
{
    return QStringLiteral("Error refreshing schema for ") + kind + QStringLiteral(" \"") + name +
           QStringLiteral("\": ") + message;
}

// Parses the text and hands over the statement as T, or raises when the text is a different kind
// of statement. The type is checked while the unique_ptr still owns the statement, so a mismatch
// frees it; ownership is released after the check, when the static cast is known to hold.
template <class T> std::unique_ptr<T> ParseAs(const QString &sql)
{
    std::unique_ptr<TSQLStmt> statement = ParseStatementOrRaise(sql);
    if (!dynamic_cast<T *>(statement.get()))
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    return std::unique_ptr<T>(static_cast<T *>(statement.release()));
}

QStringList Dequoted(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result << DequoteIdentifier(name);
    return result;
}

// The flag decides the dynamic type of the result, not just a property: ParseTableSQL casts the
// result back to TSQLitePrimaryKeyFieldInfo when it passed true, so that branch must go on
// creating that type.
std::unique_ptr<TSQLiteIndexFieldInfo> IndexColumn(const TIndexColumn &column, bool primaryKey)
{
    std::unique_ptr<TSQLiteIndexFieldInfo> field;
    if (primaryKey)
        field = std::make_unique<TSQLitePrimaryKeyFieldInfo>();
    else
        field = std::make_unique<TSQLiteIndexFieldInfo>();
    field->SetExpression(ExprText(column.Expr()));
    // An index entry over an expression has no column name; its field name then stays unset and
    // the expression text identifies it.
    if (!column.ColumnName().isEmpty())
        field->SetFieldName(DequoteIdentifier(column.ColumnName()));
    field->SetCollate(DequoteIdentifier(column.Collation()));
    field->SetSortOrder(column.OrderDir());
    return field;
}

// The child columns are passed in because a REFERENCES on a column belongs to that column, while a
// table constraint brings its own list. The parent key stays empty when the clause names no parent
// columns, which CompleteForeignKeys later uses as its sign to fill them in.
std::unique_ptr<TSQLiteForeignKeyInfo> ForeignKey(const TForeignKeyConstraint &constraint, const QStringList &children)
{
    auto key = std::make_unique<TSQLiteForeignKeyInfo>();
    key->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
    key->SetChildKey(Dequoted(children));
    if (const TForeignKeyClause *clause = constraint.ForeignKeyClause()) {
        key->SetParentTableName(DequoteIdentifier(clause->ParentTable()));
        key->SetParentKey(Dequoted(clause->ParentColumns()));
        key->SetOnDeleteAction(clause->OnDeleteAction());
        key->SetOnUpdateAction(clause->OnUpdateAction());
        key->SetMatchIdentifier(clause->MatchIdentifier());
        key->SetDeferrable(clause->Deferrable());
        key->SetInitially(clause->Initially());
    }
    return key;
}

std::unique_ptr<TSQLiteCheckConstraintInfo> Check(const TCheckConstraint &constraint)
{
    auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
    check->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
    // Prefers the text of the parsed expression and falls back to the statement's own text when
    // there is no expression tree.
    check->SetExpression(constraint.Expr() ? constraint.Expr()->Text() : constraint.ExprText());
    check->SetConflictClause(constraint.ConflictClause());
    return check;
}

// Both names are dequoted before comparing, so the caller may pass either form. Returns the first
// match, or null; the field stays owned by the table.
TBaseFieldInfo *FindColumn(const TBaseTableInfo &table, const QString &name)
{
    TBaseFieldInfoList &fields = *table.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TBaseFieldInfo *field = fields.Items(i);
        if (SameIdentifierText(DequoteIdentifier(field->FieldName()), DequoteIdentifier(name)))
            return field;
    }
    return nullptr;
}

/// Whether the text ends inside a "--" comment, so that a ";" written after it would be part of
/// the comment. Quoted names, strings and block comments are skipped.
bool EndsInLineComment(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // Without a line break after the dashes the comment reaches the end of the text, the
            // one case that answers true. Otherwise scanning goes on after the line break.
            const qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                return true;
            i = end + 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest, so no line comment can start in it; the
            // same holds for an unclosed quote below.
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A bracket closes with its counterpart, other quotes with themselves. A doubled quote
            // needs no case of its own: 'it''s' is read as 'it' followed directly by 's', and the
            // scan ends at the same place.
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                return false;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return false;
}

/// The CREATE text an item was loaded from.
QString StoredSQL(const QObject *object)
{
    if (const auto *table = dynamic_cast<const TBaseTableInfo *>(object))
        return table->SQL();
    if (const auto *view = dynamic_cast<const TBaseViewInfo *>(object))
        return view->SQL();
    if (const auto *index = dynamic_cast<const TBaseIndexInfo *>(object))
        return index->SQL();
    if (const auto *trigger = dynamic_cast<const TBaseTriggerInfo *>(object))
        return trigger->SQL();
    if (const auto *virtualTable = dynamic_cast<const TSQLiteVirtualTableInfo *>(object))
        return virtualTable->SQL();
    // An object of another type gives an empty text, not an error.
    return {};
}

// Writes into each child column the parent columns it points to, for display. With customer_id
// REFERENCES customers(id) the column gets customers.id; a second key on the same column is
// appended after a comma. Texts are appended, so the columns must start with an empty FKDisplay,
// as ParseTableSQL leaves them.
void ComputeFKDisplay(TSQLiteTableInfo &table)
{
    TSQLiteForeignKeyInfoList &keys = *table.ForeignKeys();
    for (int k = 0; k < keys.Count(); ++k) {
        const TSQLiteForeignKeyInfo *key = keys.Items(k);
        const QStringList children = key->ChildKey();
        const QStringList parents = key->ParentKey();
        // Children and parents are paired by position. A key written without parent columns has,
        // say, one child and no parents, so there is nothing to pair and it is passed over.
        if (children.size() != parents.size())
            continue;
        for (qsizetype i = 0; i < children.size(); ++i) {
            auto *column = dynamic_cast<TSQLiteFieldInfo *>(FindColumn(table, children.at(i)));
            // A key may name a column that the table's field list does not contain.
            if (!column)
                continue;
            QString text = column->FKDisplay();
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QuoteIdentifierIfNeeded(key->ParentTableName()) + QLatin1Char('.') +
                    QuoteIdentifierIfNeeded(parents.at(i));
            column->SetFKDisplay(text);
        }
    }
}

} // namespace

TDLSQLiteMetadata::TDLSQLiteMetadata(QObject *parent)
    : TBaseMetadata(parent), FVirtualTables(std::make_unique<TSQLiteVirtualTableInfoList>()),
      FShadowTables(std::make_unique<TSQLiteTableInfoList>()), FDDLCache(std::make_unique<TDDLCache>()),
      FAttachedDatabases(std::make_unique<TAttachedDatabases>())
{
    // The shadow tables are objects of Tables() that SplitTables also lists here; if this list
    // owned them too they would be freed twice.
    FShadowTables->SetOwnsObjects(false);
    FVirtualTables->AddObserver(this, &TDLSQLiteMetadata::VirtualTablesChanged);
}

// Detaching comes first, while all members still exist: it unhooks the database callbacks that
// capture this object and empties the lists. The observer is removed afterwards, so it still sees
// the virtual tables leave.
TDLSQLiteMetadata::~TDLSQLiteMetadata()
{
    SetDatabase(nullptr);
    FVirtualTables->RemoveObserver(this, &TDLSQLiteMetadata::VirtualTablesChanged);
}

void TDLSQLiteMetadata::VirtualTablesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
}

// Moves the model to another connection, or to none with null. The handlers are assigned, not
// added, so a database serves one model at a time. Nothing is loaded here: the model stays empty
// until the connection reports AfterConnect or a change, or until Refresh is called.
void TDLSQLiteMetadata::SetDatabase(TDLSQLiteDatabase *value)
{
    if (value == FDatabase)
        return;
    if (FDatabase) {
        // The old connection is unhooked before anything else, so that it can no longer call into
        // this model while it is being emptied.
        QObject::disconnect(FDestroyedConnection);
        FDatabase->AfterConnect = nullptr;
        FDatabase->BeforeDisconnect = nullptr;
        FDatabase->OnChange = nullptr;
        FDatabase->OnRenameAlias = nullptr;
    }
    // Runs while FDatabase still points to the old connection, because the log line in Clear reads
    // its alias.
    Clear();
    FDatabase = value;
    if (!FDatabase)
        return;
    // Covers a database that is deleted while still attached; the handle is kept so that
    // SetDatabase can drop this connection again.
    FDestroyedConnection = connect(FDatabase, &QObject::destroyed, this, [this] { ConnectionDestroyed(); });
    FDatabase->AfterConnect = [this](TCustomConnection *sender) { DatabaseAfterConnect(sender); };
    FDatabase->BeforeDisconnect = [this](TCustomConnection *sender) { DatabaseBeforeDisconnect(sender); };
    FDatabase->OnChange = [this](TDLSQLiteDatabase *sender) { DatabaseChange(sender); };
    FDatabase->OnRenameAlias = [this](TBaseDatabase *sender, const QString &) { DatabaseRenameAlias(sender); };
}

void TDLSQLiteMetadata::ConnectionDestroyed()
{
    // The database is past its own destructor here: the clearing must not read it.
    FDatabase = nullptr;
    // With the pointer already null, AliasName() returns an empty text and Clear works on the
    // model's own lists.
    Clear();
}

QString TDLSQLiteMetadata::AliasName() const
{
    return FDatabase ? FDatabase->AliasName() : QString();
}

// An event without a handler is skipped. The handler receives this model and runs synchronously,
// so it sees the state at this very point.
void TDLSQLiteMetadata::Announce(const TMetadataEvent &event)
{
    if (event)
        event(this);
}

void TDLSQLiteMetadata::DoAfterRefresh()
{
    Announce(AfterRefresh);
}

void TDLSQLiteMetadata::DoBeforeRefresh()
{
    Announce(BeforeRefresh);
}

void TDLSQLiteMetadata::DoRenameAlias()
{
    Announce(OnRenameAlias);
}

// A new connection is read without comparing versions. This path announces BeforeRefresh and
// AfterRefresh but not OnChange, which comes from ApplyVersionRule.
void TDLSQLiteMetadata::DatabaseAfterConnect(QObject *)
{
    Refresh();
}

// The objects describe the connection that is about to close, so they go while it is still there.
void TDLSQLiteMetadata::DatabaseBeforeDisconnect(QObject *)
{
    Clear();
}

void TDLSQLiteMetadata::DatabaseRenameAlias(QObject *)
{
    DoRenameAlias();
}

void TDLSQLiteMetadata::DatabaseChange(QObject *)
{
    ApplyVersionRule();
}

// Ends one level of a nested update. With two levels open the first call lowers the count to 1 and
// the version rule does nothing; the second lowers it to 0 and the rule catches up with whatever
// changed meanwhile. A call without an open level is ignored, so the count cannot become negative.
void TDLSQLiteMetadata::EndUpdate()
{
    if (FLockCount < 1)
        return;
    --FLockCount;
    ApplyVersionRule();
}

// Decides what a change event means. A different schema version reloads the model and then
// announces OnChange; with the same schema version, a different data version just announces
// OnChange. While an update is open neither happens, and EndUpdate calls this again.
void TDLSQLiteMetadata::ApplyVersionRule()
{
    if (!FDatabase || !FDatabase->Connected())
        return;
    if (FLockCount == 0 && FSchemaVersion != FDatabase->GetSchemaVersion()) {
        // The refresh comes before the announcement so that handlers find the new objects; if it
        // raises, OnChange is not sent. The return keeps one event from announcing twice.
        Refresh();
        Announce(OnChange);
        return;
    }
    if (FLockCount > 0 || FDataVersion == FDatabase->GetDataVersion())
        return;
    Announce(OnChange);
}

// Brings the model up to date with the connection. Raises without a database. Rows are compared
// through the cache, and when nothing was added, modified or deleted the existing objects,
// references and DDL text are left as they are.
void TDLSQLiteMetadata::Refresh()
{
    if (!FDatabase)
        throw ECustomException(QStringLiteral("The schema model has no connection"));
    TBusyCursorScope busy;
    Progress().DoProgress(QStringLiteral("Refreshing metadata..."), 0, 0);
    DoBeforeRefresh();
    // Set up right after BeforeRefresh, so that AfterRefresh follows it on a normal end and on an
    // exception alike; listeners can rely on the two coming in pairs.
    const TClosingScope after([this] { DoAfterRefresh(); });
    {
        Progress().DoProgress(QStringLiteral("Reading metadata..."), 0, 0);
        // Read before the rows are. Should the schema change in between, the older version is the
        // one stored, so the next version check sees a difference and reloads.
        FSchemaVersion = FDatabase->Connected() ? FDatabase->GetSchemaVersion() : QString();
        // The schema-version text on purpose: every later change event finds a difference and
        // so reaches OnChange (data changes included).
        FDataVersion = FSchemaVersion;
        // An exception from here leaves Refresh before any object has been touched, so the model
        // still matches the previous snapshot.
        FDDLCache->Refresh(FDatabase);
        const TDDLCache &cache = *FDDLCache;
        FModified = !cache.Added().isEmpty() || !cache.Modified().isEmpty() || !cache.Deleted().isEmpty();
        TLogging::Log(QStringLiteral("metadata refresh %1: %2 added, %3 modified, %4 deleted")
                          .arg(AliasName())
                          .arg(cache.Added().size())
                          .arg(cache.Modified().size())
                          .arg(cache.Deleted().size()));
        // The three steps build on each other: references link objects that must already be
        // loaded, and the DDL text is put together from the final set of objects.
        if (FModified) {
            Progress().DoProgress(QStringLiteral("Refreshing schema..."), 0, 0);
            RefreshSchema();
            Progress().DoProgress(QStringLiteral("Refreshing references..."), 0, 0);
            RefreshReferences();
            Progress().DoProgress(QStringLiteral("Refreshing DDL..."), 0, 0);
            RefreshDatabaseDDL();
        }
    }
}

void TDLSQLiteMetadata::Clear()
{
    // Keeps the log quiet when there is neither a named connection nor a table or view to drop.
    if (!AliasName().isEmpty() || Tables()->Count() > 0 || Views()->Count() > 0)
        TLogging::Log(QStringLiteral("metadata cleared %1: %2 tables, %3 views")
                          .arg(AliasName())
                          .arg(Tables()->Count())
                          .arg(Views()->Count()));
    Progress().DoProgress(QStringLiteral("Deleting metadata objects"), 0, 0);
    // The lists that merely point at tables are emptied before the base class clears the tables,
    // so that they hold no pointers to freed objects.
    FShadowTables->Clear();
    FAttachedDatabases->Clear();
    TBaseMetadata::Clear();
    FVirtualTables->Clear();
    // The cache has to be emptied along with the lists. If it kept its snapshot, the next Refresh
    // would compare the same rows, find no difference and leave the model empty.
    FDDLCache->Clear();
}

// Divides Tables() into system, shadow and user tables; each table lands in exactly one list and
// the order of Tables() is kept. The system test comes first, so a table that is both system and
// shadow counts as system. The lists are rebuilt from nothing, which makes repeated calls
// harmless.
void TDLSQLiteMetadata::SplitTables()
{
    UserTables()->Clear();
    SystemTables()->Clear();
    FShadowTables->Clear();
    for (int i = 0; i < Tables()->Count(); ++i) {
        TBaseTableInfo *table = Tables()->Items(i);
        auto *sqliteTable = dynamic_cast<TSQLiteTableInfo *>(table);
        if (table->IsSystemTable())
            SystemTables()->Add(table);
        else if (sqliteTable && sqliteTable->IsShadow())
            FShadowTables->Add(sqliteTable);
        else
            UserTables()->Add(table);
    }
}

namespace {

/// Walks the list from its end: deleted items are freed, modified ones reloaded; then the added
/// cache items of the kind are appended and loaded. Errors are collected per object.
template <class TItem, class TList>
void ReloadList(TList &list, const TDDLCache &cache, const std::function<bool(const TDDLItem &)> &takes,
                const QString &modifiedText, const QString &addedText, bool ignoreErrors,
                const std::function<QString(const TItem &)> &nameOf,
                const std::function<void(TItem &, const TDDLItem &)> &load, QStringList &errors)
{
    // Errors are appended to the list whichever value the flag has.
    Q_UNUSED(ignoreErrors);
    try {
        if (!cache.Deleted().isEmpty() || !cache.Modified().isEmpty()) {
            int visited = 0;
            // Goes backwards because Delete(i) moves the later items down. Deleting item 2 of 5
            // shifts items 3 and 4, which have been visited already, while 1 and 0 keep their
            // places.
            for (int i = list.Count() - 1; i >= 0; --i) {
                Progress().DoProgress(modifiedText, ++visited, list.Count());
                // The cast is unchecked, so the list may hold nothing but TItem objects.
                auto *item = static_cast<TItem *>(list.Items(i));
                // The cache keys are lower-case short names. The loaders store row.ShortName() as
                // the object's name, and this lookup depends on their keeping it in that form.
                const QString key = nameOf(*item).toLower();
                if (cache.Deleted().contains(key)) {
                    list.Delete(i);
                    continue;
                }
                const auto modified = cache.Modified().constFind(key);
                if (modified == cache.Modified().constEnd())
                    continue;
                try {
                    // Reloads into the existing object, so pointers to it held elsewhere stay
                    // valid. A failure is noted and the object remains in the list with what was
                    // loaded before the error.
                    load(*item, *modified.value());
                } catch (const std::exception &error) {
                    errors.append(ErrorMessage(error));
                }
            }
        }
        int counter = 0;
        for (auto it = cache.Added().constBegin(); it != cache.Added().constEnd(); ++it) {
            const TDDLItem &row = *it.value();
            // The added rows cover plain tables, virtual tables and views together; each caller
            // picks its own kind and the rest are left for the other lists.
            if (!takes(row))
                continue;
            Progress().DoProgress(addedText, ++counter, int(cache.Added().size()));
            auto created = std::make_unique<TItem>();
            TItem *item = created.get();
            // Joins the list before loading, so an object whose SQL cannot be read still appears
            // in the model. The list takes over ownership here, and the raw pointer is kept for
            // the load.
            list.Add(created.release());
            try {
                load(*item, row);
            } catch (const std::exception &error) {
                errors.append(ErrorMessage(error));
            }
        }
    } catch (const std::exception &error) {
        // Catches what is raised outside a single load. The rest of that pass is dropped, but the
        // list is still sorted below.
        errors.append(ErrorMessage(error));
    }
    // Additions are appended at the end and reloads keep their position, so the order is restored
    // once after both passes.
    list.Sort([](const QObject *a, const QObject *b) {
        return CompareMetadataItems(static_cast<const TMetadataBaseItem *>(a),
                                    static_cast<const TMetadataBaseItem *>(b)) < 0;
    });
}

} // namespace

void TDLSQLiteMetadata::RefreshTables(QStringList &errors)
{
    ReloadList<TSQLiteTableInfo>(
        *Tables(), *FDDLCache, [](const TDDLItem &row) { return row.IsTable() && !row.IsVirtual(); },
        QStringLiteral("Updating modified tables"), QStringLiteral("Adding new tables"), IgnoreRefreshErrors(),
        [](const TSQLiteTableInfo &table) { return QString(table.TableName()); },
        [this](TSQLiteTableInfo &table, const TDDLItem &row) { LoadTable(table, row); }, errors);
    // Has to wait until all tables are loaded, since a parent may come after its child in the
    // list. It covers the unchanged tables too: a key whose parent was missing before can be
    // completed once that parent is added.
    CompleteForeignKeys();
}

void TDLSQLiteMetadata::RefreshViews(QStringList &errors)
{
    ReloadList<TSQLiteViewInfo>(
        *Views(), *FDDLCache, [](const TDDLItem &row) { return row.IsView(); },
        QStringLiteral("Updating modified views"), QStringLiteral("Adding new views"), IgnoreRefreshErrors(),
        [](const TSQLiteViewInfo &view) { return QString(view.ViewName()); },
        [this](TSQLiteViewInfo &view, const TDDLItem &row) { LoadView(view, row); }, errors);
}

// In the snapshot a virtual table is also of type "table"; the virtual flag separates it from the
// rows that RefreshTables takes, so no row goes into both lists.
void TDLSQLiteMetadata::RefreshVirtualTables(QStringList &errors)
{
    ReloadList<TSQLiteVirtualTableInfo>(
        *FVirtualTables, *FDDLCache, [](const TDDLItem &row) { return row.IsTable() && row.IsVirtual(); },
        QStringLiteral("Updating modified virtual tables"), QStringLiteral("Adding new virtual tables"),
        IgnoreRefreshErrors(), [](const TSQLiteVirtualTableInfo &table) { return QString(table.TableName()); },
        [this](TSQLiteVirtualTableInfo &table, const TDDLItem &row) { LoadVirtualTable(table, row); }, errors);
}

// The per-schema lists are filled from the finished lists, virtual tables included, so they are
// rebuilt last.
void TDLSQLiteMetadata::RefreshAll(QStringList &errors)
{
    TBaseMetadata::RefreshAll(errors);
    RefreshVirtualTables(errors);
    RebuildAttachedDatabases();
}

namespace {

// Names without a schema count as main: orders is read as main.orders and belongs to main, while
// temp.t1 belongs to temp.
bool InSchema(const QString &name, const QString &schema)
{
    return SameIdentifierText(SplitObjectName(QualifyWithMainSchema(name)).Schema, DequoteIdentifier(schema));
}

// Adds the same pointers to the target, without copying, in the order of the source. The name
// getter is a parameter because tables and views name theirs differently.
template <class TSource, class TTarget, class TNameOf>
void CollectInto(const TSource &source, TTarget &target, const QString &schema, TNameOf nameOf)
{
    for (int i = 0; i < source.Count(); ++i) {
        auto *item = source.Items(i);
        if (InSchema(nameOf(*item), schema))
            target.Add(item);
    }
}

} // namespace

// Creates one entry for each schema of the current snapshot, in the connection's order; a schema
// without objects still gets its entry. Without an open connection the list stays empty.
void TDLSQLiteMetadata::RebuildAttachedDatabases()
{
    FAttachedDatabases->Clear();
    if (!FDatabase || !FDatabase->Connected())
        return;
    // Generic lambdas, because plain and virtual tables are separate types that share the
    // TableName() getter.
    const auto tableName = [](const auto &table) { return QString(table.TableName()); };
    const auto viewName = [](const auto &view) { return QString(view.ViewName()); };
    for (const QString &schema : FDDLCache->Current().SchemaNames()) {
        auto entry = std::make_unique<TAttachedDatabase>();
        entry->DatabaseName = schema;
        entry->SetOwner(this);
        CollectInto(*Tables(), *entry->Tables(), schema, tableName);
        CollectInto(*UserTables(), *entry->UserTables(), schema, tableName);
        CollectInto(*SystemTables(), *entry->SystemTables(), schema, tableName);
        CollectInto(*Views(), *entry->Views(), schema, viewName);
        CollectInto(*FVirtualTables, *entry->VirtualTables(), schema, tableName);
        CollectInto(*FShadowTables, *entry->ShadowTables(), schema, tableName);
        FAttachedDatabases->Add(std::move(entry));
    }
}

// In SQLite a REFERENCES clause without columns means the parent's primary key. For REFERENCES
// orders, where orders has the primary key id, the parent key becomes id. Keys that already name
// columns are left alone, and a key whose parent is not in the model stays empty and is tried
// again at the next table refresh.
void TDLSQLiteMetadata::CompleteForeignKeys()
{
    for (int t = 0; t < Tables()->Count(); ++t) {
        auto *table = dynamic_cast<TSQLiteTableInfo *>(Tables()->Items(t));
        if (!table)
            continue;
        for (int k = 0; k < table->ForeignKeys()->Count(); ++k) {
            TSQLiteForeignKeyInfo *key = table->ForeignKeys()->Items(k);
            if (!key->ParentKey().isEmpty())
                continue;
            auto *parent = dynamic_cast<TSQLiteTableInfo *>(FindTable(key->ParentTableName()));
            if (!parent)
                continue;
            QStringList columns;
            for (int c = 0; c < parent->PrimaryKeyColumns()->Count(); ++c)
                columns << DequoteIdentifier(parent->PrimaryKeyColumns()->Items(c)->FieldName());
            key->SetParentKey(columns);
        }
    }
}

namespace {

// The first table and the first view of each name, as FindTable and FindView find them, for the
// many look-ups of one pass over a schema that does not change meanwhile.
class TObjectNameLookup
{
public:
    // try_emplace keeps the first entry for a key, so of several equal names the first in list
    // order wins. The maps hold plain pointers into the model and must not outlive its objects.
    explicit TObjectNameLookup(const TBaseMetadata &metadata)
    {
        for (TBaseTableInfo *table : *metadata.Tables())
            FTables.try_emplace(KeyOf(table->TableName()), table);
        for (TBaseViewInfo *view : *metadata.Views())
            FViews.try_emplace(KeyOf(view->ViewName()), view);
    }

    TBaseTableInfo *FindTable(const QString &name) const { return Find(FTables, name); }
    TBaseViewInfo *FindView(const QString &name) const { return Find(FViews, name); }

private:
    // Stored names and searched names pass through the same function, so orders and main.orders
    // give the same key.
    static QString KeyOf(const QString &name) { return ObjectNameKey(QualifyWithMainSchema(name)); }

    template <typename T> static T *Find(const std::unordered_map<QString, T *> &items, const QString &name)
    {
        const auto found = items.find(KeyOf(name));
        return found == items.end() ? nullptr : found->second;
    }

    std::unordered_map<QString, TBaseTableInfo *> FTables;
    std::unordered_map<QString, TBaseViewInfo *> FViews;
};

// Makes the item's references exactly wanted; an item whose references are already those is not
// touched, so that it neither announces nor regenerates anything.
void SetReferencesTo(TMetadataBaseItem &item, const std::vector<QObject *> &wanted)
{
    // The comparison includes the order, so callers must build the wanted list in a stable order;
    // otherwise equal sets would look different and be written again.
    if (item.References()->Objects() == wanted)
        return;
    item.References()->Clear();
    for (QObject *referenced : wanted)
        item.References()->Add(referenced);
}

} // namespace

// Derives what each object depends on: for a table the parents of its foreign keys, for a view the
// tables and views its SELECT names. All objects are visited, not just the changed ones, because
// an added or deleted object can alter the references of an unchanged one.
void TDLSQLiteMetadata::RefreshReferences()
{
    const TObjectNameLookup lookup(*this);
    std::vector<QObject *> wanted;
    for (int t = 0; t < Tables()->Count(); ++t) {
        TBaseTableInfo *table = Tables()->Items(t);
        wanted.clear();
        auto *sqliteTable = dynamic_cast<TSQLiteTableInfo *>(table);
        if (!sqliteTable) {
            // A table of another type has no foreign keys to read here, so its references are
            // emptied.
            SetReferencesTo(*table, wanted);
            continue;
        }
        QStringList parents;
        for (int k = 0; k < sqliteTable->ForeignKeys()->Count(); ++k) {
            const QString name = sqliteTable->ForeignKeys()->Items(k)->ParentTableName();
            // Several keys may point to the same parent, perhaps in different case; Orders and
            // orders are kept once.
            const bool present = std::any_of(parents.cbegin(), parents.cend(), [&name](const QString &other) {
                return other.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!present)
                parents << name;
        }
        // Sorting by name makes the result independent of the order in which the keys are
        // declared, so SetReferencesTo can recognise an unchanged set.
        parents.sort(Qt::CaseInsensitive);
        for (const QString &name : std::as_const(parents)) {
            // SQLite allows a foreign key to a table that does not exist; such a parent is left
            // out.
            if (TBaseTableInfo *parent = lookup.FindTable(name))
                wanted.push_back(parent);
        }
        SetReferencesTo(*table, wanted);
    }
    for (int v = 0; v < Views()->Count(); ++v) {
        auto *view = dynamic_cast<TSQLiteViewInfo *>(Views()->Items(v));
        if (!view)
            continue;
        wanted.clear();
        QStringList names;
        // A view whose text could not be loaded may have an empty SELECT; it skips the parser and
        // ends up with no references.
        if (!view->AsClause().isEmpty())
            TSQLiteParser::GetParser(view->AsClause())->GetTableNames(names);
        names.removeDuplicates();
        names.sort(Qt::CaseInsensitive);
        // removeDuplicates compares case-sensitively, so T and t can both remain in the names
        // although they find the same object. Comparing pointers here keeps that object from being
        // listed twice.
        const auto addOnce = [&wanted](QObject *item) {
            if (item && std::find(wanted.cbegin(), wanted.cend(), item) == wanted.cend())
                wanted.push_back(item);
        };
        for (const QString &name : std::as_const(names)) {
            // A name in a SELECT may stand for a table or a view, so both are looked up; a name
            // that finds neither adds nothing.
            addOnce(lookup.FindTable(name));
            addOnce(lookup.FindView(name));
        }
        SetReferencesTo(*view, wanted);
    }
}

// Joins the stored CREATE texts of the model into one script. Tables are collected with their
// indexes and triggers, then virtual tables, then views with their triggers. System tables are
// left out together with their indexes and triggers.
void TDLSQLiteMetadata::RefreshDatabaseDDL()
{
    std::vector<QObject *> objects;
    const int tableCount = Tables()->Count();
    for (int t = 0; t < tableCount; ++t) {
        TBaseTableInfo *table = Tables()->Items(t);
        if (table->IsSystemTable())
            continue;
        Progress().DoProgress(QStringLiteral("Refreshing table DDL"), t + 1, tableCount);
        objects.push_back(table);
        for (int i = 0; i < table->Indexes()->Count(); ++i)
            objects.push_back(table->Indexes()->Items(i));
        for (int i = 0; i < table->Triggers()->Count(); ++i)
            objects.push_back(table->Triggers()->Items(i));
    }
    for (int v = 0; v < FVirtualTables->Count(); ++v) {
        Progress().DoProgress(QStringLiteral("Refreshing virtual table DDL"), v + 1, FVirtualTables->Count());
        objects.push_back(FVirtualTables->Items(v));
    }
    for (int v = 0; v < Views()->Count(); ++v) {
        Progress().DoProgress(QStringLiteral("Refreshing view DDL"), v + 1, Views()->Count());
        auto *view = dynamic_cast<TSQLiteViewInfo *>(Views()->Items(v));
        // Added before the type is checked, so a view of another type still contributes; it just
        // has no triggers collected here.
        objects.push_back(Views()->Items(v));
        if (!view)
            continue;
        for (int i = 0; i < view->Triggers()->Count(); ++i)
            objects.push_back(view->Triggers()->Items(i));
    }
    // Up to here the order is by kind of object; the sort rearranges it by dependency before the
    // texts are joined.
    SortMetadataByDependencies(objects);
    QString ddl;
    for (QObject *object : objects) {
        const QString sql = StoredSQL(object);
        ddl += sql;
        // After a text such as CREATE TABLE t(a) -- note the semicolon would become part of the
        // comment and the next statement would run into this one. The line break ends the comment
        // first.
        if (EndsInLineComment(sql))
            ddl += QStringLiteral("\r\n");
        ddl += QStringLiteral(";\r\n\r\n");
    }
    // Assigned once the whole text is ready, so an exception on the way leaves the previous script
    // in place.
    FDDL = ddl;
    Progress().DoProgress(QStringLiteral("Finished refreshing DDL"), 0, 0);
}

// This overload raises whatever the arguments are; the names are available per schema through the
// overload that takes a database name.
void TDLSQLiteMetadata::GetTableNames(QStringList &, bool) const
{
    throw EAssertionFailed(QStringLiteral("Assertion failed: GetTableNames of all schemas is not supported"));
}

// Answers from the cached snapshot without querying the database, so the text is that of the last
// refresh. An unknown name raises instead of returning an empty text.
QString TDLSQLiteMetadata::GetTableDDL(const QString &fullName) const
{
    const TDDLItem *item = FDDLCache->GetTableDDL(fullName);
    if (!item)
        throw ECustomException(QStringLiteral("Table not found: ") + fullName);
    return item->SQL();
}

QString TDLSQLiteMetadata::GetViewDDL(const QString &fullName) const
{
    const TDDLItem *item = FDDLCache->GetViewDDL(fullName);
    if (!item)
        throw ECustomException(QStringLiteral("View not found: ") + fullName);
    return item->SQL();
}

// Extends the base search to virtual tables, which live in a list of their own; an object found by
// the base class takes precedence. Both names are qualified and quoted alike before comparing, so
// orders matches main.orders in either case. Returns null when nothing matches.
TMetadataBaseItem *TDLSQLiteMetadata::FindObject(const QString &objectName) const
{
    if (TMetadataBaseItem *item = TBaseMetadata::FindObject(objectName))
        return item;
    const QString wanted = QuoteQualifiedNameIfNeeded(QualifyWithMainSchema(objectName));
    for (int i = 0; i < FVirtualTables->Count(); ++i) {
        TSQLiteVirtualTableInfo *table = FVirtualTables->Items(i);
        if (QuoteQualifiedNameIfNeeded(QualifyWithMainSchema(table->TableName()))
                .compare(wanted, Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

// An unknown table adds nothing and raises nothing; the list keeps what it already held.
void TDLSQLiteMetadata::GetReferences(const QString &tableName, const QString &fieldName,
                                      QList<QPair<QString, TSQLiteForeignKeyInfo *>> &list) const
{
    if (const TBaseTableInfo *table = FindTable(tableName))
        GetReferences(*table, fieldName, list);
}

// Collects the foreign keys of other tables that point to this one, each paired with the name of
// the table declaring it. With a field name, only keys whose parent columns include it are taken;
// parent columns are stored unquoted, so the field name must be too. The key pointers belong to
// the model and become invalid when their table is reloaded.
void TDLSQLiteMetadata::GetReferences(const TBaseTableInfo &table, const QString &fieldName,
                                      QList<QPair<QString, TSQLiteForeignKeyInfo *>> &list) const
{
    const QString target = QuoteQualifiedNameIfNeeded(QualifyWithMainSchema(table.TableName()));
    for (int t = 0; t < Tables()->Count(); ++t) {
        auto *other = dynamic_cast<TSQLiteTableInfo *>(Tables()->Items(t));
        // A key by which the table refers to itself is not reported.
        if (!other || other == &table)
            continue;
        const QString schema = SchemaNameOrMain(SplitObjectName(other->TableName()).Schema);
        for (int k = 0; k < other->ForeignKeys()->Count(); ++k) {
            TSQLiteForeignKeyInfo *key = other->ForeignKeys()->Items(k);
            const TObjectName parent = SplitObjectName(key->ParentTableName());
            // SQLite looks for the parent in the schema of the child table, so the child's schema
            // is used here. A key to orders declared in temp.a means temp.orders and does not
            // match main.orders.
            const QString parentName = QuoteObjectNameIfNeeded(schema, parent.Name);
            if (parentName.compare(target, Qt::CaseInsensitive) != 0)
                continue;
            if (!fieldName.isEmpty() && !key->ParentKey().contains(fieldName, Qt::CaseInsensitive))
                continue;
            list.append({QString(other->TableName()), key});
        }
    }
}

// Counts keys, not tables: two keys from the same table count as 2. An unknown table gives 0.
int TDLSQLiteMetadata::GetReferenceCount(const QString &tableName, const QString &fieldName) const
{
    QList<QPair<QString, TSQLiteForeignKeyInfo *>> list;
    GetReferences(tableName, fieldName, list);
    return int(list.size());
}

namespace {

QStringList NamesOf(const TDDLNameList &list)
{
    QStringList names;
    for (const TDDLName &entry : list)
        names << entry.Name;
    return names;
}

} // namespace

// Appends to tableNames and does not clear it, so a caller can gather several schemas in one list;
// the two methods below work the same way.
void TDLSQLiteMetadata::GetTableNames(const QString &databaseName, QStringList &tableNames, bool includeSystemTables,
                                      bool includeShadowTables) const
{
    TDDLNameList list;
    FDDLCache->GetTableNames(databaseName, list, includeSystemTables, includeShadowTables);
    tableNames << NamesOf(list);
}

void TDLSQLiteMetadata::GetViewNames(const QString &databaseName, QStringList &viewNames) const
{
    TDDLNameList list;
    FDDLCache->GetViewNames(databaseName, list);
    viewNames << NamesOf(list);
}

void TDLSQLiteMetadata::GetVirtualTableNames(const QString &databaseName, QStringList &names) const
{
    TDDLNameList list;
    FDDLCache->GetVirtualTableNames(databaseName, list);
    names << NamesOf(list);
}

std::unique_ptr<TBaseTableInfo> TDLSQLiteMetadata::CreateTableInfo() const
{
    return std::make_unique<TSQLiteTableInfo>();
}

std::unique_ptr<TBaseViewInfo> TDLSQLiteMetadata::CreateViewInfo() const
{
    return std::make_unique<TSQLiteViewInfo>();
}

// ParseTableSQL casts the result to TSQLiteFieldInfo without a check, so this must return that
// type or one derived from it.
std::unique_ptr<TBaseFieldInfo> TDLSQLiteMetadata::CreateFieldInfo() const
{
    return std::make_unique<TSQLiteFieldInfo>();
}

// Judged by the schema prefix alone: temp.v is temporary, v is not. Short names carry the prefix
// outside main, which makes them suitable here.
bool TDLSQLiteMetadata::IsTemporaryView(const QString &viewName) const
{
    return IsTemp(SplitObjectName(viewName).Schema);
}

// Fills a new or existing table object from its row. The name and flags come from the row and the
// structure from the parsed SQL. When parsing fails, the columns are read from the connection
// instead, so the table remains usable, and the error is still reported with the table's name.
void TDLSQLiteMetadata::LoadTable(TSQLiteTableInfo &table, const TDDLItem &row)
{
    try {
        // Held over the whole load, so the many setters below count as one update; the scope also
        // ends it when an exception passes through.
        const TUpdateScope update(table);
        table.SetTableName(row.ShortName());
        table.SetOriginalName(row.ShortName());
        table.SetSQL(row.SQL());
        table.SetIsShadow(row.IsShadow());
        table.SetIsTemporary(IsTemp(row.DatabaseName()));
        table.SetIsSystemTable(row.IsSystem());
        bool loaded = false;
        try {
            ParseTableSQL(table);
            LoadIndexes(table, row);
            LoadTableTriggers(table, row);
            loaded = true;
        } catch (const std::exception &) {
            LoadFieldsFromConnection(table.TableName(), *table.Fields());
            // The failure may have come after some indexes or triggers were added. Both loaders
            // clear their list first, so running them again leaves no duplicates.
            LoadIndexes(table, row);
            LoadTableTriggers(table, row);
            // Passes the original error to the outer handler, which adds the table's name. Should
            // the fallback itself raise, its error is the one reported.
            throw;
        }
        if (loaded)
            table.RefreshDDL();
    } catch (const std::exception &error) {
        throw ECustomException(ObjectError(QStringLiteral("table"), table.TableName(), ErrorMessage(error)));
    }
}

// Reads the table's SQL, which must be set beforehand, into columns, keys and constraints. The
// object may hold an earlier version, so keys and constraints are reset first. The columns come
// before the table constraints, because the primary key and the foreign key display look them up.
void TDLSQLiteMetadata::ParseTableSQL(TSQLiteTableInfo &table)
{
    table.SetPrimaryKeyOnTable(false);
    table.SetPrimaryKeyConflictClause(QString());
    table.SetPrimaryKeyConstraintName(QString());
    table.PrimaryKeyColumns()->Clear();
    table.CheckConstraints()->Clear();
    table.UniqueConstraints()->Clear();
    table.ForeignKeys()->Clear();

    const std::unique_ptr<TCreateTableStmt> statement = ParseAs<TCreateTableStmt>(table.SQL());
    table.SetWithoutRowID(statement->WithoutRowid());
    table.SetStrict(statement->Strict());
    // A CREATE TABLE ... AS SELECT has no column definitions to read; raising here makes LoadTable
    // fetch the columns from the connection.
    if (statement->AsSelectStmt())
        throw ECustomException(QStringLiteral("Could not extract column information"));

    table.Fields()->Clear();
    for (qsizetype c = 0; c < statement->ColumnDefs().Count(); ++c) {
        const TColumnDef &def = *statement->ColumnDefs().At(c);
        std::unique_ptr<TBaseFieldInfo> created = CreateFieldInfo();
        auto *column = static_cast<TSQLiteFieldInfo *>(created.get());
        column->SetFieldName(DequoteIdentifier(def.ColumnName()));
        // A type may consist of several words, so UNSIGNED BIG INT arrives as three names and is
        // joined with blanks. A column without a type gets an empty text.
        column->SetSQLType(def.TypeName().Names().join(QLatin1Char(' ')).trimmed());
        column->SetSize(def.TypeName().Size());
        // Size and precision both take the first number: DECIMAL(10,2) gives size 10, precision 10
        // and scale 2.
        column->SetPrecision(def.TypeName().Size());
        column->SetScale(def.TypeName().Scale());
        column->SetPKDisplay(def.PrimaryKey());
        column->SetFKDisplay(QString());
        // A primary key written on the column itself. The conflict clause and constraint name are
        // stored on the table, the same place a table-level key uses.
        if (def.PrimaryKey()) {
            auto key = std::make_unique<TSQLitePrimaryKeyFieldInfo>();
            key->SetFieldName(DequoteIdentifier(def.ColumnName()));
            key->SetCollate(QString());
            key->SetSortOrder(def.PrimaryKeyOrderDir());
            key->SetAutoincrement(def.PrimaryKeyAutoincrement());
            table.PrimaryKeyColumns()->Add(std::move(key));
            table.SetPrimaryKeyConflictClause(def.PrimaryKeyConflictClause());
            table.SetPrimaryKeyConstraintName(DequoteIdentifier(def.PrimaryKeyConstraintName()));
        }
        column->SetNotNull(def.NotNull());
        column->SetNotNullConstraintName(DequoteIdentifier(def.NotNullConstraintName()));
        column->SetNotNullConflictClause(def.NotNullConflictClause());
        column->SetUnique(def.Unique());
        column->SetUniqueConstraintName(DequoteIdentifier(def.UniqueConstraintName()));
        column->SetUniqueConflictClause(def.UniqueConflictClause());
        column->SetCollateConstraintName(DequoteIdentifier(def.CollateConstraintName()));
        column->SetCollateValue(def.CollateValue());
        column->SetDefaultConstraintName(DequoteIdentifier(def.DefaultConstraintName()));
        column->SetDefaultValue(def.DefaultValue().isNull() ? QString() : def.DefaultValue().toString());
        column->SetGeneratedConstraintName(DequoteIdentifier(def.GeneratedConstraintName()));
        column->SetGeneratedExpr(def.GeneratedExpr());
        column->SetGeneratedStorage(def.GeneratedStorage());
        // The only child column is the one carrying the clause. OnTable is not set here, which
        // sets these keys apart from those declared as table constraints.
        for (qsizetype f = 0; f < def.ForeignKeys().Count(); ++f)
            table.ForeignKeys()->Add(ForeignKey(*def.ForeignKeys().At(f), QStringList{def.ColumnName()}));
        for (qsizetype k = 0; k < def.CheckConstraints().Count(); ++k)
            column->CheckConstraints()->Add(Check(*def.CheckConstraints().At(k)));
        table.Fields()->Add(std::move(created));
    }

    // PRIMARY KEY (a, b) as a table constraint adds two key entries in the declared order, and
    // marks both columns for display.
    if (!statement->PrimaryKeyColumns().IsEmpty()) {
        table.SetPrimaryKeyOnTable(true);
        table.SetPrimaryKeyConstraintName(DequoteIdentifier(statement->PrimaryKeyConstraintName()));
        table.SetPrimaryKeyConflictClause(statement->PrimaryKeyConflictClause());
        for (qsizetype k = 0; k < statement->PrimaryKeyColumns().Count(); ++k) {
            const TIndexColumn &column = *statement->PrimaryKeyColumns().At(k);
            std::unique_ptr<TSQLiteIndexFieldInfo> created = IndexColumn(column, true);
            // The true passed above guarantees this type. The pointer is released and wrapped
            // again because the list takes the derived type.
            auto *key = static_cast<TSQLitePrimaryKeyFieldInfo *>(created.release());
            key->SetAutoincrement(statement->PrimaryKeyAutoincrement());
            if (TBaseFieldInfo *field = FindColumn(table, key->FieldName()))
                field->SetPKDisplay(true);
            table.PrimaryKeyColumns()->Add(std::unique_ptr<TSQLitePrimaryKeyFieldInfo>(key));
        }
    }
    for (qsizetype f = 0; f < statement->ForeignKeys().Count(); ++f) {
        const TForeignKeyTableConstraint &constraint = *statement->ForeignKeys().At(f);
        std::unique_ptr<TSQLiteForeignKeyInfo> key = ForeignKey(constraint, constraint.Columns());
        // Records that the key was written as a table constraint, even if it has a single column.
        key->SetOnTable(true);
        table.ForeignKeys()->Add(std::move(key));
    }
    for (qsizetype k = 0; k < statement->CheckConstraints().Count(); ++k)
        table.CheckConstraints()->Add(Check(*statement->CheckConstraints().At(k)));
    for (qsizetype u = 0; u < statement->UniqueConstraints().Count(); ++u) {
        const TUniqueTableConstraint &constraint = *statement->UniqueConstraints().At(u);
        auto unique = std::make_unique<TSQLiteUniqueConstraintInfo>();
        unique->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
        unique->SetConflictClause(constraint.ConflictClause());
        for (qsizetype c = 0; c < constraint.Columns().Count(); ++c)
            unique->Fields()->Add(IndexColumn(*constraint.Columns().At(c), false));
        table.UniqueConstraints()->Add(std::move(unique));
    }
    // Runs last, when both the columns and the foreign keys from columns and table constraints are
    // there.
    ComputeFKDisplay(table);
}

// Expects a freshly created index: fields are appended without clearing, and the options are set
// for a unique index but not reset otherwise.
void TDLSQLiteMetadata::LoadIndex(TSQLiteIndexInfo &index, const TDDLItem &row)
{
    index.SetSQL(row.SQL());
    if (row.SQL().isEmpty())
        return;
    const std::unique_ptr<TCreateIndexStmt> statement = ParseAs<TCreateIndexStmt>(row.SQL());
    if (statement->Unique())
        index.SetOptions(TIndexOptions(TIndexOption::ixUnique));
    index.SetWhere(ExprText(statement->Where()));
    for (qsizetype c = 0; c < statement->Columns().Count(); ++c)
        index.IndexFields()->Add(IndexColumn(*statement->Columns().At(c), false).release());
}

// Replaces the table's indexes with those attached to the row. If one cannot be parsed, the
// exception ends the loop: the earlier ones stay in the list and the unfinished one is freed by
// its unique_ptr.
void TDLSQLiteMetadata::LoadIndexes(TSQLiteTableInfo &table, const TDDLItem &row)
{
    table.Indexes()->Clear();
    for (const TDDLItem *indexRow : row.Indexes()) {
        // SQLite stores no SQL for the indexes it creates itself for PRIMARY KEY and UNIQUE; the
        // table's constraints already represent those.
        if (indexRow->SQL().isEmpty())
            continue;
        auto index = std::make_unique<TSQLiteIndexInfo>();
        index->SetIndexName(QuoteIdentifierIfNeeded(indexRow->Name()));
        LoadIndex(*index, *indexRow);
        table.Indexes()->Add(index.release());
    }
}

// Without SQL just the name and the temporary flag set by the caller remain. Otherwise the parts
// are taken from the parsed statement, the WHEN condition both as its clause and as the
// expression's text.
void TDLSQLiteMetadata::LoadTrigger(TSQLiteTriggerInfo &trigger, const TDDLItem &row)
{
    trigger.SetSQL(row.SQL());
    if (row.SQL().isEmpty())
        return;
    const std::unique_ptr<TCreateTriggerStmt> statement = ParseAs<TCreateTriggerStmt>(row.SQL());
    trigger.SetColumns(statement->Columns());
    trigger.SetTriggerBody(statement->TriggerBody());
    trigger.SetWhenClause(statement->WhenClause());
    trigger.SetDatabaseEvent(statement->DatabaseEvent());
    trigger.SetTriggerAction(statement->TriggerAction());
    trigger.SetWhenExpression(ExprText(statement->WhenExpression()));
}

void TDLSQLiteMetadata::LoadTableTriggers(TSQLiteTableInfo &table, const TDDLItem &row)
{
    table.Triggers()->Clear();
    for (const TDDLItem *triggerRow : row.Triggers()) {
        auto trigger = std::make_unique<TSQLiteTriggerInfo>();
        // The short name keeps the schema outside main, so a temporary trigger on a table of main
        // can be told from one in main.
        trigger->SetTriggerName(triggerRow->ShortName());
        trigger->SetIsTemporary(IsTemp(triggerRow->DatabaseName()));
        LoadTrigger(*trigger, *triggerRow);
        table.Triggers()->Add(trigger.release());
    }
}

void TDLSQLiteMetadata::LoadViewTriggers(TSQLiteViewInfo &view, const TDDLItem &row)
{
    view.Triggers()->Clear();
    for (const TDDLItem *triggerRow : row.Triggers()) {
        auto trigger = std::make_unique<TSQLiteTriggerInfo>();
        trigger->SetTriggerName(triggerRow->ShortName());
        // The trigger's own row decides, as for a table: a temporary trigger on a view of main
        // must be recreated as temporary when the view is redesigned.
        trigger->SetIsTemporary(IsTemp(triggerRow->DatabaseName()));
        LoadTrigger(*trigger, *triggerRow);
        view.Triggers()->Add(std::move(trigger));
    }
}

// Fills a view from its row. A view's text does not define column types, so the columns come from
// the connection, while the SELECT and the column names come from the parsed statement.
// BeginUpdate must be matched by EndUpdate on both ways out.
void TDLSQLiteMetadata::LoadView(TSQLiteViewInfo &view, const TDDLItem &row)
{
    view.BeginUpdate();
    view.SetViewName(row.ShortName());
    view.SetSQL(row.SQL());
    view.SetIsTemporary(IsTemporaryView(row.ShortName()));
    try {
        // Can fail for a view that is itself readable, for example when a table it selects from no
        // longer exists.
        LoadFieldsFromConnection(row.ShortName(), *view.Fields());
    } catch (const std::exception &) {
        // The columns read so far stay; the view's own text is what matters below.
    }
    try {
        LoadViewTriggers(view, row);
        const std::unique_ptr<TCreateViewStmt> statement = ParseAs<TCreateViewStmt>(row.SQL());
        // Uses the parsed SELECT's text, or the SELECT as the statement holds it when there is no
        // parsed form. RefreshReferences later reads the view's dependencies from this clause.
        view.SetAsClause(statement->SelectStmt() ? statement->SelectStmt()->Text() : statement->SelectSQL());
        view.SetColumns(statement->Columns());
        view.RefreshDDL();
    } catch (const std::exception &error) {
        // Closes the update before raising; otherwise the view, which stays in the list, would
        // remain in update mode.
        view.EndUpdate();
        throw ECustomException(ObjectError(QStringLiteral("view"), row.ShortName(), ErrorMessage(error)));
    }
    view.EndUpdate();
}

// The module decides which columns a virtual table has, so they are asked from the connection and
// not parsed. The module name and its arguments were already worked out when the snapshot was
// built. Failures are reported under the kind "table".
void TDLSQLiteMetadata::LoadVirtualTable(TSQLiteVirtualTableInfo &table, const TDDLItem &row)
{
    table.BeginUpdate();
    try {
        table.SetTableName(row.ShortName());
        table.SetSQL(row.SQL());
        table.RefreshDDL();
        table.SetModuleName(row.ModuleName());
        table.SetModuleArguments(row.ModuleArguments());
        // Checks just the kind of statement. Anything but CREATE VIRTUAL TABLE raises before the
        // columns are queried.
        TSQLParser classifier;
        classifier.SetText(table.SQL());
        if (classifier.SQLCommand() != TSQLTokenType::stCreateVirtualTable)
            throw EAssertionFailed(QStringLiteral("Assertion failed: not a CREATE VIRTUAL TABLE statement"));
        LoadFieldsFromConnection(row.ShortName(), *table.Fields());
    } catch (const std::exception &error) {
        table.EndUpdate();
        throw ECustomException(ObjectError(QStringLiteral("table"), row.ShortName(), ErrorMessage(error)));
    }
    table.EndUpdate();
}

// Replaces the columns with what the connection reports for the object. The list is cleared first,
// so after a failure no columns of an earlier version remain. Keys, collations, unique flags and
// generated expressions are not set here; those come from parsing the SQL.
void TDLSQLiteMetadata::LoadFieldsFromConnection(const QString &objectName, TBaseFieldInfoList &columns)
{
    columns.Clear();
    if (!FDatabase)
        throw ECustomException(QStringLiteral("The schema model has no connection"));
    TFieldRecordArray records;
    FDatabase->SchemaQueries().GetFields(objectName, records);
    for (const TFieldRecord &record : records) {
        std::unique_ptr<TBaseFieldInfo> column = CreateFieldInfo();
        column->SetFieldName(record.FieldName);
        column->SetSQLType(record.SQLType);
        // The model keeps these numbers as text, as the parser delivers them, so a size of 10 is
        // stored as "10".
        column->SetSize(QString::number(record.Size));
        column->SetPrecision(QString::number(record.Precision));
        column->SetScale(QString::number(record.Scale));
        column->SetNotNull(record.Required);
        column->SetDefaultValue(record.DefaultValue);
        columns.Add(std::move(column));
    }
}

} // namespace Tallowin
