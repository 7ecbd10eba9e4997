/*
 * Takes snapshots of the schema text of an open SQLite database and works out what changed between
 * two of them. A refresh reads the master table of each schema into items, then analyses them so
 * that indexes and triggers hang on their tables or views, then sorts those lists and marks shadow
 * tables; each pass needs the one before it. TDDLCache keeps the previous and the current snapshot
 * and fills its added, modified and deleted maps from them. These maps and the name lists hold
 * plain pointers into the snapshots, so they are valid only as long as the snapshot they point
 * into.
 */
#include "schema/TDDLCache.h"

#include "foundation/ECustomException.h"
#include "foundation/IProgress.h"
#include "sql/SQLQuoting.h"
#include "sql/TCreateVirtualTableStmt.h"
#include "sql/TSQLParser.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <algorithm>

namespace Tallowin {

namespace {

constexpr int SQLITE_OK_CODE = 0;
constexpr int SQLITE_ROW_CODE = 100;
constexpr int SQLITE_DONE_CODE = 101;

const QString CRLF = QStringLiteral("\r\n");

QString ReadingText()
{
    return QStringLiteral("Reading metadata objects");
}

bool IsTempSchema(const QString &schema)
{
    return DequoteIdentifier(schema).compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
}

bool IsMainSchema(const QString &schema)
{
    return DequoteIdentifier(schema).compare(QLatin1String("main"), Qt::CaseInsensitive) == 0;
}

// The one form under which schemas are stored and looked up: unquoted and in lower case, with an
// empty name standing for main. Aux and aux thus meet in one entry.
QString SchemaKey(const QString &schema)
{
    const QString name = DequoteIdentifier(schema);
    return (name.isEmpty() ? QStringLiteral("main") : name).toLower();
}

QString MasterTableOf(const QString &schema)
{
    return IsTempSchema(schema) ? QStringLiteral("sqlite_temp_master") : QStringLiteral("sqlite_master");
}

// SQLite's master table has no row describing itself, so its CREATE text is composed here from its
// five columns.
QString MasterTableSQL(const QString &name)
{
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral("(") + CRLF + QStringLiteral("    type TEXT,") +
           CRLF + QStringLiteral("    name TEXT,") + CRLF + QStringLiteral("    tbl_name TEXT,") + CRLF +
           QStringLiteral("    rootpage INTEGER,") + CRLF + QStringLiteral("    sql TEXT)");
}

// The order name, type, tbl_name, sql fixes the column numbers 0 to 3 that ReadSchema reads;
// change both together.
QString MasterQuery(const QString &schema)
{
    const QString select = QStringLiteral("select name, type, tbl_name, sql from ");
    if (IsTempSchema(schema))
        return select + QStringLiteral("sqlite_temp_master");
    return select + EncloseIdentifier(DequoteIdentifier(schema)) + QLatin1Char('.') +
           EncloseIdentifier(QStringLiteral("sqlite_master"));
}

/// The schemas as the engine lists them now (a temp schema appears once something made it);
/// the connection's own list when the engine cannot answer, so that a broken schema is reported
/// by its master query instead of vanishing from the snapshot.
QStringList ListSchemas(TDLSQLiteDatabase &database)
{
    const TSQLite3Driver &driver = *database.SQLite3Driver();
    TStatementGuard guard(driver);
    const QString sql = QStringLiteral("pragma database_list");
    QStringList names;
    if (driver.sqlite3_prepare16_v2(database.Handle(), sql.utf16(), -1, guard.Receive(), nullptr) == SQLITE_OK_CODE &&
        guard.Get() != nullptr) {
        int code = SQLITE_OK_CODE;
        while ((code = driver.sqlite3_step(guard.Get())) == SQLITE_ROW_CODE)
            names.append(ColumnText16(driver, guard.Get(), 1));
        if (code == SQLITE_DONE_CODE)
            return names;
    }
    // Names gathered before a failed step are dropped, so the fallback list is not mixed with a
    // partial one.
    names.clear();
    database.GetDatabaseNames(names);
    return names;
}

bool ByLowerName(const TDDLItem *a, const TDDLItem *b)
{
    return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
}

// One naming rule for shadow tables: a table is a shadow when its name is that of a virtual table
// plus Suffix and that virtual table uses one of Modules. Fts chooses which of the two kind flags
// is set.
struct TShadowRule
{
    const char16_t *Suffix;
    std::initializer_list<const char16_t *> Modules;
    bool Fts;
};

const TShadowRule ShadowRules[] = {
    {u"_content", {u"fts3", u"fts4", u"fts5"}, true},
    {u"_segdir", {u"fts3", u"fts4"}, true},
    {u"_segments", {u"fts3", u"fts4"}, true},
    {u"_stat", {u"fts4"}, true},
    {u"_docsize", {u"fts4", u"fts5"}, true},
    {u"_config", {u"fts5"}, true},
    {u"_data", {u"fts5"}, true},
    {u"_idx", {u"fts5"}, true},
    {u"_node", {u"rtree", u"rtree_i32"}, false},
    {u"_rowid", {u"rtree", u"rtree_i32"}, false},
    {u"_parent", {u"rtree", u"rtree_i32"}, false},
};

} // namespace

// --- TDDLItem --------------------------------------------------------------------------------

bool TDDLItem::IsTable() const
{
    return FItemType.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
}

bool TDDLItem::IsView() const
{
    return FItemType.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0;
}

// Compares content, not name or type, so the caller must already have paired the items. A table
// also differs when one of its indexes or triggers does: adding an index to an otherwise unchanged
// table makes the sizes unequal. The lists are compared position by position, which relies on the
// sorting done in Refresh.
bool TDDLItem::Equals(const TDDLItem &source) const
{
    if (this == &source)
        return true;
    if (FSQL != source.FSQL || FDatabaseName != source.FDatabaseName || FIsShadow != source.FIsShadow ||
        FIndexes.size() != source.FIndexes.size() || FTriggers.size() != source.FTriggers.size())
        return false;
    for (qsizetype i = 0; i < FIndexes.size(); ++i) {
        if (!FIndexes.at(i)->Equals(*source.FIndexes.at(i)))
            return false;
    }
    for (qsizetype i = 0; i < FTriggers.size(); ++i) {
        if (!FTriggers.at(i)->Equals(*source.FTriggers.at(i)))
            return false;
    }
    return true;
}

// Needs the items of all schemas to be loaded, because owners are looked up by name. Run it once
// per item: the flags are reset here, but the owner's index and trigger lists are appended to and
// would gain a second entry.
void TDDLItem::Analyze(const TDDLInternalCache &snapshot)
{
    FIsVirtual = FIsFtsShadow = FIsRtreeShadow = FIsShadow = FIsSystem = false;
    FModuleName.clear();
    FModuleArguments.clear();

    const QString name = QuoteIdentifierIfNeeded(FName);
    if (IsTable() || IsView()) {
        FFullName = QuoteObjectNameIfNeeded(FDatabaseName, name);
        // Objects in main go by their bare name and others keep the schema: t in main has the
        // short name t, while t in aux has the same short name as full name.
        FShortName = IsMainSchema(FDatabaseName) ? name : FFullName;
    } else {
        FFullName = FShortName = name;
    }

    if (IsTable()) {
        // For a table FTableName is its own name, so sqlite_sequence and the added master table
        // both count as system tables.
        FIsSystem = FTableName.left(7).compare(QLatin1String("sqlite_"), Qt::CaseInsensitive) == 0;
        const QString upper = FSQL.toUpper();
        // A cheap text test that spares most tables the parser. Both words may also occur in a
        // column name or a comment, so the classifier has the final say.
        if (upper.contains(QLatin1String("USING")) && upper.contains(QLatin1String("VIRTUAL"))) {
            TSQLParser classifier;
            classifier.SetText(FSQL);
            if (classifier.SQLCommand() == TSQLTokenType::stCreateVirtualTable) {
                FIsVirtual = true;
                const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(FSQL);
                const auto *statement = dynamic_cast<const TCreateVirtualTableStmt *>(parser->GetMainStmt());
                // An unreadable virtual table statement ends the whole refresh, since the module
                // name would be unknown.
                if (!parser->GetSuccessful() || !statement)
                    throw ECustomException(QStringLiteral("Parsing unsuccessful: ") + parser->GetErrorMessage());
                FModuleName = DequoteIdentifier(statement->ModuleName());
                // Puts one argument on each line; the trim removes the line break after the last
                // one.
                QString arguments;
                for (const QString &argument : statement->Arguments())
                    arguments += argument + CRLF;
                FModuleArguments = arguments.trimmed();
            }
        }
        return;
    }

    const TDatabaseDDL *ddl = FDatabaseDDL;
    if (FItemType.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) {
        // The index is looked up in its own schema only. If its table is not found, it stays
        // unattached without an error, whereas a trigger without an owner throws.
        if (TDDLItem *table = ddl ? ddl->Find(QStringLiteral("table"), FTableName) : nullptr)
            table->FIndexes.append(this);
        return;
    }

    if (FItemType.compare(QLatin1String("trigger"), Qt::CaseInsensitive) != 0)
        return;
    TDDLItem *owner = nullptr;
    if (ddl) {
        owner = ddl->Find(QStringLiteral("table"), FTableName);
        if (!owner)
            owner = ddl->Find(QStringLiteral("view"), FTableName);
    }
    // A temp trigger may watch a table or view of another schema, so the remaining schemas are
    // searched in listed order and the first match wins, tables before views within a schema.
    if (!owner && IsTempSchema(FDatabaseName)) {
        for (const std::unique_ptr<TDatabaseDDL> &schema : snapshot.Schemas()) {
            owner = schema->Find(QStringLiteral("table"), FTableName);
            if (!owner)
                owner = schema->Find(QStringLiteral("view"), FTableName);
            if (owner)
                break;
        }
    }
    if (!owner)
        throw ECustomException(QStringLiteral("Error parsing schema for ") + FTableName);
    owner->FTriggers.append(this);
}

// The fallback by naming rules. It reads the module of the base table, so Analyze must have run on
// the whole schema before. For docs_content the suffix _content has 8 of the 12 characters, which
// leaves docs; if docs is a virtual table of module fts5, the item becomes an FTS shadow.
void TDDLItem::ClassifyShadowByName()
{
    FIsFtsShadow = FIsRtreeShadow = FIsShadow = false;
    if (!IsTable() || !FDatabaseDDL)
        return;
    const QString bare = DequoteIdentifier(FName);
    for (const TShadowRule &rule : ShadowRules) {
        const QString suffix = QString::fromUtf16(rule.Suffix);
        // A name that consists of the suffix alone has no base table and is skipped.
        if (bare.size() <= suffix.size() || !bare.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // Items are keyed by their name quoted where needed, so the base name is brought into that
        // form before the lookup.
        const QString baseName = QuoteIdentifierIfNeeded(bare.left(bare.size() - suffix.size()));
        const TDDLItem *base = FDatabaseDDL->Find(QStringLiteral("table"), baseName);
        if (!base || !base->IsVirtual())
            continue;
        const QString module = DequoteIdentifier(base->ModuleName());
        const bool matches = std::any_of(rule.Modules.begin(), rule.Modules.end(), [&module](const char16_t *m) {
            return module.compare(QString::fromUtf16(m), Qt::CaseInsensitive) == 0;
        });
        if (!matches)
            continue;
        if (rule.Fts)
            FIsFtsShadow = true;
        else
            FIsRtreeShadow = true;
    }
    FIsShadow = FIsFtsShadow || FIsRtreeShadow;
}

// --- TDatabaseDDL ----------------------------------------------------------------------------

TDatabaseDDL::~TDatabaseDDL() = default;

// The type is part of the key, so the same name can be used under two types: Table and Orders give
// table|orders. Both parts are lowered, which makes lookups ignore case.
QString TDatabaseDDL::Key(const QString &itemType, const QString &itemName)
{
    return itemType.toLower() + QLatin1Char('|') + itemName.toLower();
}

// Takes ownership of the item, whose type must already be set because it goes into the key. A
// second item with the same type and name throws and is not stored.
void TDatabaseDDL::Add(const QString &itemName, std::unique_ptr<TDDLItem> item)
{
    const QString key = Key(item->ItemType(), itemName);
    if (FDDLItemCache.contains(key))
        throw ECustomException(
            QStringLiteral("Duplicate %1 %2 in schema %3").arg(item->ItemType(), itemName, item->DatabaseName()));
    // The map holds a plain pointer; moving the unique_ptr into FItems does not move the item, so
    // the pointer stays good.
    FDDLItemCache.insert(key, item.get());
    FItems.push_back(std::move(item));
}

bool TDatabaseDDL::TryGetValue(const QString &itemType, const QString &itemName, TDDLItem *&item) const
{
    item = FDDLItemCache.value(Key(itemType, itemName), nullptr);
    return item != nullptr;
}

TDDLItem *TDatabaseDDL::Find(const QString &itemType, const QString &itemName) const
{
    return FDDLItemCache.value(Key(itemType, itemName), nullptr);
}

// For callers that require the item: a miss throws, where Find returns null.
TDDLItem *TDatabaseDDL::Items(const QString &itemType, const QString &itemName) const
{
    TDDLItem *item = Find(itemType, itemName);
    if (!item)
        throw ECustomException(QStringLiteral("Item not found: ") + Key(itemType, itemName));
    return item;
}

// --- TDDLInternalCache -----------------------------------------------------------------------

TDDLInternalCache::TDDLInternalCache() = default;

TDDLInternalCache::~TDDLInternalCache() = default;

void TDDLInternalCache::Clear()
{
    // The name map goes first because it points into the schemas that FSchemas owns.
    FByName.clear();
    FSchemaNames.clear();
    FSchemas.clear();
    FTotalObjectCount = 0;
}

TDatabaseDDL *TDDLInternalCache::FindSchema(const QString &databaseName) const
{
    return FByName.value(SchemaKey(databaseName), nullptr);
}

TDDLItem *TDDLInternalCache::FindItem(const QString &databaseName, const QString &itemType,
                                      const QString &itemName) const
{
    const TDatabaseDDL *schema = FindSchema(databaseName);
    // The name is quoted where needed, as ReadSchema stores it; an unknown schema and an unknown
    // item both give null.
    return schema ? schema->Find(itemType, QuoteIdentifierIfNeeded(itemName)) : nullptr;
}

TDDLItem *TDDLInternalCache::FindItemByFullName(const QString &itemType, const QString &fullName) const
{
    const TObjectName name = SplitObjectName(fullName);
    return FindItem(name.Schema, itemType, name.Name);
}

// Loads one schema into ddl. Failures of the query are added to errors rather than thrown, so the
// remaining schemas are still read and one message can report them together.
void TDDLInternalCache::ReadSchema(TDLSQLiteDatabase &database, const QString &schema, TDatabaseDDL &ddl,
                                   QStringList &errors)
{
    const QString master = MasterTableOf(schema);
    // The master table is entered by hand, ahead of the query, so it is present even when the
    // query fails.
    auto synthetic = std::make_unique<TDDLItem>(&ddl);
    synthetic->SetName(master);
    synthetic->SetTableName(master);
    synthetic->SetItemType(QStringLiteral("table"));
    synthetic->SetDatabaseName(schema);
    synthetic->SetSQL(MasterTableSQL(master));
    ddl.Add(master, std::move(synthetic));
    ++FTotalObjectCount;

    const TSQLite3Driver &driver = *database.SQLite3Driver();
    sqlite3 *handle = database.Handle();
    const QString sql = MasterQuery(schema);
    TStatementGuard guard(driver);
    const int prepared = driver.sqlite3_prepare16_v2(handle, sql.utf16(), -1, guard.Receive(), nullptr);
    if (prepared != SQLITE_OK_CODE || guard.Get() == nullptr) {
        errors.append(schema + QStringLiteral(": ") + driver.sqlite3drv_get_error_msg(handle, prepared));
        return;
    }
    sqlite3_stmt *statement = guard.Get();
    int code = SQLITE_OK_CODE;
    while ((code = driver.sqlite3_step(statement)) == SQLITE_ROW_CODE) {
        ++FTotalObjectCount;
        // The count runs on across schemas and includes the added master tables.
        Progress().DoProgress(ReadingText(), FTotalObjectCount, 0);
        auto item = std::make_unique<TDDLItem>(&ddl);
        // Stored quoted where needed; FindItem and the base lookup for shadow tables bring their
        // names into the same form.
        item->SetName(QuoteIdentifierIfNeeded(ColumnText16(driver, statement, 0)));
        item->SetItemType(ColumnText16(driver, statement, 1));
        item->SetTableName(QuoteIdentifierIfNeeded(ColumnText16(driver, statement, 2)));
        item->SetSQL(ColumnText16(driver, statement, 3));
        item->SetDatabaseName(schema);
        // Copied before the move: within a single call the item could be moved into the parameter
        // before its name was read.
        const QString name = item->Name();
        ddl.Add(name, std::move(item));
    }
    // The loop also ends on an error in the middle of the rows. The rows read so far stay in ddl
    // and the message is kept for Refresh to throw.
    if (code != SQLITE_DONE_CODE)
        errors.append(schema + QStringLiteral(": ") + driver.sqlite3drv_get_error_msg(handle, code));
}

// Asks the engine for the shadow tables of each schema and falls back on the naming rules where it
// gives no answer.
void TDDLInternalCache::ClassifyShadowTables(TDLSQLiteDatabase &database)
{
    for (qsizetype i = 0; i < FSchemaNames.size(); ++i) {
        // FSchemaNames and FSchemas run in parallel; Refresh appends to both for each schema it
        // accepts, so one position serves both.
        TDatabaseDDL &ddl = *FSchemas.at(static_cast<size_t>(i));
        QStringList shadowNames;
        if (database.SchemaQueries().GetShadowTableNames(FSchemaNames.at(i), shadowNames)) {
            QSet<QString> lowered;
            for (const QString &name : shadowNames)
                lowered.insert(name.toLower());
            for (const std::unique_ptr<TDDLItem> &item : ddl.AllItems()) {
                // Both sides are compared in lower case and the stored name without quotes. On
                // this path only the general shadow flag can be set; the FTS and R-tree flags are
                // put to false.
                item->SetIsShadow(item->IsTable() && lowered.contains(DequoteIdentifier(item->Name()).toLower()));
                item->SetIsFtsShadow(false);
                item->SetIsRtreeShadow(false);
            }
        } else {
            for (const std::unique_ptr<TDDLItem> &item : ddl.AllItems())
                item->ClassifyShadowByName();
        }
    }
}

// Rebuilds this snapshot from the database. With no database or a closed connection the result is
// an empty snapshot and no error.
void TDDLInternalCache::Refresh(TDLSQLiteDatabase *database)
{
    Clear();
    if (!database || !database->Connected())
        return;
    const QStringList schemas = ListSchemas(*database);
    QStringList errors;
    for (const QString &schema : schemas) {
        const QString key = SchemaKey(schema);
        // A schema name that folds to a key already present is skipped, so a schema is not read
        // twice.
        if (FByName.contains(key))
            continue;
        auto ddl = std::make_unique<TDatabaseDDL>(this);
        FByName.insert(key, ddl.get());
        FSchemaNames.append(schema);
        // Taken before the move; the object itself stays where it is on the heap, so the reference
        // remains valid.
        TDatabaseDDL &target = *ddl;
        FSchemas.push_back(std::move(ddl));
        ReadSchema(*database, schema, target, errors);
    }
    // A separate pass after the reading, because an item's owner can come later in the rows or,
    // for temp triggers, belong to another schema.
    for (const std::unique_ptr<TDatabaseDDL> &schema : FSchemas) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems())
            item->Analyze(*this);
    }
    // Owners collect their indexes and triggers in one fixed order, so that two snapshots of an
    // unchanged schema compare equal whatever order the engine returned the rows in.
    for (const std::unique_ptr<TDatabaseDDL> &schema : FSchemas) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            std::sort(item->FIndexes.begin(), item->FIndexes.end(), ByLowerName);
            std::sort(item->FTriggers.begin(), item->FTriggers.end(), ByLowerName);
        }
    }
    // Thrown after every listed schema has been tried, with one line for each failure.
    if (!errors.isEmpty()) {
        QString message = QStringLiteral("The following errors were encountered while refreshing schema: ") + CRLF;
        for (const QString &error : errors)
            message += CRLF + error;
        throw ECustomException(message);
    }
    // Comes last because the naming rules need the module names found by Analyze.
    ClassifyShadowTables(*database);
}

// --- TDDLCache -------------------------------------------------------------------------------

TDDLCache::TDDLCache() : FOld(std::make_unique<TDDLInternalCache>()), FCurrent(std::make_unique<TDDLInternalCache>()) {}

TDDLCache::~TDDLCache() = default;

void TDDLCache::Clear()
{
    // The difference maps are emptied before the snapshots whose items they point to.
    FAdded.clear();
    FModified.clear();
    FDeleted.clear();
    FOld->Clear();
    FCurrent->Clear();
}

void TDDLCache::Refresh(TDLSQLiteDatabase *database)
{
    Progress().DoProgress(ReadingText(), 0, 0);
    // Emptied before the snapshots are exchanged, as FDeleted points into the one about to be
    // destroyed. After a failed refresh the differences therefore stay empty.
    FAdded.clear();
    FModified.clear();
    FDeleted.clear();
    // The new snapshot is built aside: a refresh that fails on the way leaves the current
    // snapshot whole, so the next refresh compares with what the model really holds.
    auto fresh = std::make_unique<TDDLInternalCache>();
    fresh->Refresh(database);
    // The former current snapshot lives on as the old one, so items handed out from it remain
    // valid until the next successful refresh or Clear. After a first refresh the old snapshot is
    // empty and all tables and views count as added.
    FOld = std::move(FCurrent);
    FCurrent = std::move(fresh);
    ComputeDifferences();
    Progress().DoProgress(QStringLiteral("Ready!"), 0, 0);
}

// Sorts tables and views into added, modified and deleted, keyed by short name in lower case.
// Indexes and triggers get no entry of their own; a change in one shows as a modification of its
// owner through Equals.
void TDDLCache::ComputeDifferences()
{
    for (const std::unique_ptr<TDatabaseDDL> &schema : FCurrent->Schemas()) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            if (!item->IsTable() && !item->IsView())
                continue;
            const QString key = item->ShortName().toLower();
            // The lookup includes the type, so a view v replaced by a table v is found as an added
            // table and a deleted view, with the key v in both maps.
            TDDLItem *old = FOld->FindItem(item->DatabaseName(), item->ItemType(), item->Name());
            if (!old)
                FAdded.insert(key, item.get());
            else if (!item->Equals(*old)) {
                // A table that turns virtual or stops being so is reported as deleted and added,
                // not as modified.
                if (item->IsVirtual() != old->IsVirtual()) {
                    FDeleted.insert(old->ShortName().toLower(), old);
                    FAdded.insert(key, item.get());
                } else {
                    FModified.insert(key, item.get());
                }
            }
        }
    }
    // The second pass finds what the new snapshot lacks; these entries point into the old one.
    for (const std::unique_ptr<TDatabaseDDL> &schema : FOld->Schemas()) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            if ((item->IsTable() || item->IsView()) &&
                !FCurrent->FindItem(item->DatabaseName(), item->ItemType(), item->Name()))
                FDeleted.insert(item->ShortName().toLower(), item.get());
        }
    }
}

// Appends the ordinary tables of one schema under names without the schema. The list is not
// emptied first, and an unknown schema adds nothing. Virtual tables are left to
// GetVirtualTableNames.
void TDDLCache::GetTableNames(const QString &databaseName, TDDLNameList &list, bool includeSystemTables,
                              bool includeShadowTables) const
{
    const TDatabaseDDL *schema = FCurrent->FindSchema(databaseName);
    if (!schema)
        return;
    for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
        if (!item->IsTable() || item->IsVirtual() || (item->IsSystem() && !includeSystemTables) ||
            (item->IsShadow() && !includeShadowTables))
            continue;
        list.append({QuoteIdentifierIfNeeded(item->Name()), item.get()});
    }
}

// Spans the schemas and uses short names, so tables outside main carry their schema. Unlike the
// form for one schema, it includes virtual tables, and of the shadow tables it leaves out those
// flagged as R-tree.
void TDDLCache::GetTableNames(TDDLNameList &list, bool includeSystemTables) const
{
    for (const std::unique_ptr<TDatabaseDDL> &schema : FCurrent->Schemas()) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            if (!item->IsTable() || (item->IsSystem() && !includeSystemTables) || item->IsRtreeShadow())
                continue;
            list.append({item->ShortName(), item.get()});
        }
    }
}

void TDDLCache::GetViewNames(const QString &databaseName, TDDLNameList &list) const
{
    const TDatabaseDDL *schema = FCurrent->FindSchema(databaseName);
    if (!schema)
        return;
    for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
        if (item->IsView())
            list.append({QuoteIdentifierIfNeeded(item->Name()), item.get()});
    }
}

// Short names keep views of the same name in different schemas apart.
void TDDLCache::GetViewNames(TDDLNameList &list) const
{
    for (const std::unique_ptr<TDatabaseDDL> &schema : FCurrent->Schemas()) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            if (item->IsView())
                list.append({item->ShortName(), item.get()});
        }
    }
}

// Shadow and system flags play no part here; being a virtual table is enough.
void TDDLCache::GetVirtualTableNames(const QString &databaseName, TDDLNameList &list) const
{
    const TDatabaseDDL *schema = FCurrent->FindSchema(databaseName);
    if (!schema)
        return;
    for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
        if (item->IsTable() && item->IsVirtual())
            list.append({QuoteIdentifierIfNeeded(item->Name()), item.get()});
    }
}

void TDDLCache::GetVirtualTableNames(TDDLNameList &list) const
{
    for (const std::unique_ptr<TDatabaseDDL> &schema : FCurrent->Schemas()) {
        for (const std::unique_ptr<TDDLItem> &item : schema->AllItems()) {
            if (item->IsTable() && item->IsVirtual())
                list.append({item->ShortName(), item.get()});
        }
    }
}

// Looks in the current snapshot and returns null when the table is not there; the snapshot keeps
// ownership of the item.
TDDLItem *TDDLCache::GetTableDDL(const QString &databaseName, const QString &tableName) const
{
    return FCurrent->FindItem(databaseName, QStringLiteral("table"), tableName);
}

TDDLItem *TDDLCache::GetTableDDL(const QString &fullName) const
{
    return FCurrent->FindItemByFullName(QStringLiteral("table"), fullName);
}

// The type is part of the lookup, so the name of a table gives null here.
TDDLItem *TDDLCache::GetViewDDL(const QString &fullName) const
{
    return FCurrent->FindItemByFullName(QStringLiteral("view"), fullName);
}

TDDLItem *TDDLCache::GetViewDDL(const QString &databaseName, const QString &viewName) const
{
    return FCurrent->FindItem(databaseName, QStringLiteral("view"), viewName);
}

} // namespace Tallowin
