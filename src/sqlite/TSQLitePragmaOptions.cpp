#include "sqlite/TSQLitePragmaOptions.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/ISQLiteQueryConnection.h"

#include <QLocale>

namespace Tallowin {

namespace {

// Produces the texts GetValue compares with the engine's answer. Integers get no group separators,
// so 4096 becomes "4096" and matches; floating-point values follow the system locale.
QString VariantToText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale::system().toString(value.toDouble());
    default:
        return value.toString();
    }
}

QVariantList OffOn()
{
    return {QStringLiteral("off"), QStringLiteral("on")};
}

} // namespace

// --- TSQLitePragmaOption ---------------------------------------------------------------------

TSQLitePragmaOption::TSQLitePragmaOption(TSQLitePragmaOptions *owner, const QString &name, TPragmaFlags flags,
                                         TPragmaType pragmaType, TPragmaCategory category, const QVariantList &values)
    : FOwner(owner), FName(name), FPragmaType(pragmaType), FFlags(flags), FPragmaCategory(category)
{
    // Other types given no values keep FValues empty, which makes GetValue return the engine's
    // text unchanged.
    const QVariantList names = values.isEmpty() && pragmaType == TPragmaType::ptBoolean ? OffOn() : values;
    for (const QVariant &value : names)
        FValues.append(VariantToText(value));
}

// Looked up through the owner on each call, so the owner has to outlive the option.
ISQLiteQueryConnection &TSQLitePragmaOption::Connection() const
{
    return FOwner->Database();
}

QString TSQLitePragmaOption::Target(const QString &database) const
{
    return database.isEmpty() ? FName : QuoteIdentifier(database) + QLatin1Char('.') + FName;
}

QString TSQLitePragmaOption::GetValue(const QString &database) const
{
    ISQLiteQueryConnection &connection = Connection();
    if (FPragmaType == TPragmaType::ptList) {
        QStringList items;
        // The first column of collation_list is a sequence number; reading column 0, as for the
        // other lists, would give numbers instead of names.
        if (FName.compare(QLatin1String("collation_list"), Qt::CaseInsensitive) == 0)
            connection.GetCollationNames(database, items);
        else
            connection.GetColumnValues(QStringLiteral("pragma ") + Target(database), items, 0);
        QuoteIdentifierList(items);
        return items.join(QLatin1String(", "));
    }

    // The engine has no reading form of case_sensitive_like; the query answers 1 when LIKE is
    // case-sensitive.
    const QString text = FName.compare(QLatin1String("case_sensitive_like"), Qt::CaseInsensitive) == 0
                             ? connection.GetStringValue(QStringLiteral("select 'a' not like 'A';"))
                             : connection.GetStringValue(QStringLiteral("pragma ") + Target(database));
    // Texts are matched before positions, so a page_size of 4096 is found as a value and not tried
    // as an index.
    if (FValues.isEmpty() || FValues.contains(text, Qt::CaseInsensitive))
        return text;
    bool isNumber = false;
    const int index = text.toInt(&isNumber);
    // A number that is a position becomes its text: synchronous answering 2 gives "full". An
    // answer of 3 lies outside its three values and comes back as "3".
    if (isNumber && index >= 0 && index < FValues.size())
        return FValues.at(index);
    return text;
}

void TSQLitePragmaOption::SetValue(const QString &database, const QString &value) const
{
    // Doubling the quotes keeps the whole value one token: a value cannot close the quote and
    // append statements of its own.
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    Connection().Execute(QStringLiteral("pragma %1 = \"%2\"").arg(Target(database), quoted), nullptr);
}

// --- TSQLitePragmaOptions --------------------------------------------------------------------

TSQLitePragmaOptions::TSQLitePragmaOptions(ISQLiteQueryConnection &database) : FDatabase(database)
{
    using enum TPragmaType;
    using enum TPragmaCategory;
    const TPragmaFlags r = TPragmaFlag::pfRead;
    const TPragmaFlags rw = TPragmaFlag::pfRead | TPragmaFlag::pfWrite;
    const auto s = [](const char *text) { return QVariant(QString::fromLatin1(text)); };

    AddOption(QStringLiteral("analysis_limit"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("application_id"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("auto_vacuum"), rw, ptEnum, pcDatabase, {s("none"), s("full"), s("incremental")});
    AddOption(QStringLiteral("automatic_index"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("busy_timeout"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("cache_size"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("cache_spill"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("case_sensitive_like"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("cell_size_check"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("checkpoint_fullfsync"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("collation_list"), r, ptList, pcDatabase);
    AddOption(QStringLiteral("compile_options"), r, ptList, pcLibrary);
    AddOption(QStringLiteral("data_version"), r, ptInteger, pcLibrary);
    AddOption(QStringLiteral("defer_foreign_keys"), rw, ptBoolean, pcLibrary);
    // Answers with a name, so GetValue matches by text and the order does not matter. UTF-16 can
    // be set, but is read back as UTF-16le or UTF-16be.
    AddOption(QStringLiteral("encoding"), rw, ptEnum, pcDatabase,
              {s("UTF-8"), s("UTF-16"), s("UTF-16le"), s("UTF-16be")});
    AddOption(QStringLiteral("foreign_keys"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("freelist_count"), r, ptInteger, pcDatabase);
    AddOption(QStringLiteral("fullfsync"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("hard_heap_limit"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("ignore_check_constraints"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("journal_mode"), rw, ptEnum, pcDatabase,
              {s("delete"), s("truncate"), s("persist"), s("memory"), s("wal"), s("off")});
    AddOption(QStringLiteral("journal_size_limit"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("legacy_alter_table"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("locking_mode"), rw, ptEnum, pcLibrary, {s("normal"), s("exclusive")});
    AddOption(QStringLiteral("max_page_count"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("mmap_size"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("page_count"), r, ptInteger, pcDatabase);
    AddOption(QStringLiteral("page_size"), rw, ptInteger, pcDatabase,
              {512, 1024, 2048, 4096, 8192, 16384, 32768, 65536});
    AddOption(QStringLiteral("query_only"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("read_uncommitted"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("recursive_triggers"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("reverse_unordered_selects"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("schema_version"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("secure_delete"), rw, ptEnum, pcLibrary, {s("off"), s("on"), s("fast")});
    AddOption(QStringLiteral("soft_heap_limit"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("synchronous"), rw, ptEnum, pcLibrary, {s("off"), s("normal"), s("full")});
    AddOption(QStringLiteral("temp_store"), rw, ptEnum, pcLibrary, {s("default"), s("file"), s("memory")});
    AddOption(QStringLiteral("threads"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("trusted_schema"), rw, ptBoolean, pcLibrary);
    AddOption(QStringLiteral("user_version"), rw, ptInteger, pcDatabase);
    AddOption(QStringLiteral("wal_autocheckpoint"), rw, ptInteger, pcLibrary);
    AddOption(QStringLiteral("writable_schema"), rw, ptBoolean, pcDatabase);
}

// Accepts 0 to Count() - 1 and throws otherwise, so a bad index never reaches FItems.
void TSQLitePragmaOptions::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw ECustomException(QStringLiteral("Argument out of range"));
}

TSQLitePragmaOption *TSQLitePragmaOptions::Items(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)].get();
}

// Takes ownership and destroys the option it replaces, so pointers to the old one become invalid.
// The new option must not be null, because GetByName dereferences each item.
void TSQLitePragmaOptions::SetItems(int index, std::unique_ptr<TSQLitePragmaOption> option)
{
    CheckIndex(index);
    FItems[static_cast<std::size_t>(index)] = std::move(option);
}

// Returns the first match in table order, or null for an unknown name, where Items would throw for
// a bad index.
TSQLitePragmaOption *TSQLitePragmaOptions::GetByName(const QString &name) const
{
    for (const auto &item : FItems) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

// Does not check for duplicates; a second option of the same name is hidden from GetByName by the
// first. The list owns the option, and the returned pointer stays valid while others are added.
TSQLitePragmaOption *TSQLitePragmaOptions::AddOption(const QString &name, TPragmaFlags flags, TPragmaType pragmaType,
                                                     TPragmaCategory category, const QVariantList &values)
{
    FItems.push_back(std::make_unique<TSQLitePragmaOption>(this, name, flags, pragmaType, category, values));
    return FItems.back().get();
}

// Answers 0 for a closed connection, an answer without rows or columns, and text that is not a
// number.
int TSQLitePragmaOptions::FirstInteger(const QString &sql) const
{
    try {
        if (!FDatabase.GetConnected())
            return 0;
        const std::shared_ptr<IRecordSet> rows = FDatabase.GetRecordSet(sql);
        if (rows->GetRecordCount() == 0 || rows->GetFieldNames().isEmpty())
            return 0;
        bool isNumber = false;
        const int value = rows->GetValue(0, 0).toInt(&isNumber);
        return isNumber ? value : 0;
    } catch (...) {
        // A size that cannot be read shows as 0; callers treat that as unknown.
        return 0;
    }
}

// Widen before multiplying by PageSize: 1000000 pages of 4096 bytes are 4096000000 bytes, more
// than a 32-bit int holds.
int TSQLitePragmaOptions::PageCount() const
{
    return FirstInteger(QStringLiteral("pragma [main].page_count"));
}

int TSQLitePragmaOptions::PageSize() const
{
    return FirstInteger(QStringLiteral("pragma [main].page_size"));
}

} // namespace Tallowin
