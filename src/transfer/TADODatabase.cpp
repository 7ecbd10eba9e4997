/*
 * Passes connecting and transactions through to its TADOConnection, and reads whole tables or
 * their row counts by statements it builds itself. A table read goes from a name-quoting callback
 * through WithQuoteFallback to ExecuteQuery, and the recordset is then wrapped or its count taken.
 * FQuoteChars is the state these steps share: a failed try changes it, and later reads start from
 * the pair it was left at. Nothing here connects on demand, so the database must be connected
 * before a statement runs.
 */
#include "transfer/TADODatabase.h"

#include "foundation/ECustomException.h"
#include "platform/odbc/TOdbcConnection.h"
#include "sql/SQLQuoting.h"
#include "transfer/TADOConnection.h"
#include "transfer/TOdbcRecordset.h"
#include "transfer/TQeltAdoDataSet.h"

namespace Tallowin {

namespace {

const QString DoubleQuotes = QStringLiteral("\"\"");
const QString Brackets = QStringLiteral("[]");
const QString Backquotes = QStringLiteral("``");

} // namespace

TADODatabase::TADODatabase(QObject *parent)
    : TBaseDatabase(parent), FConnection(std::make_unique<TADOConnection>()), FQuoteChars(DoubleQuotes)
{}

TADODatabase::~TADODatabase()
{
    // From here on DoConnect and DoDisconnect do nothing; the connection is closed by the
    // destructor of FConnection, which runs after this body.
    FDestroying = true;
}

bool TADODatabase::GetInTransaction() const
{
    return FConnection->InTransaction();
}

void TADODatabase::BeginTransaction()
{
    FConnection->BeginTrans();
}

void TADODatabase::Commit()
{
    FConnection->CommitTrans();
}

void TADODatabase::Rollback()
{
    FConnection->RollbackTrans();
}

bool TADODatabase::TableExists(const QString &tableName)
{
    Q_UNUSED(tableName);
    return false;
}

void TADODatabase::DropTable(const QString &tableName)
{
    Q_UNUSED(tableName);
}

void TADODatabase::DropView(const QString &viewName)
{
    Q_UNUSED(viewName);
}

TDataSet *TADODatabase::OpenTable(const QString &tableName)
{
    Q_UNUSED(tableName);
    return nullptr;
}

bool TADODatabase::GetConnected() const
{
    return FConnection->Connected();
}

void TADODatabase::DoConnect()
{
    if (!FDestroying)
        FConnection->SetConnected(true);
}

void TADODatabase::DoDisconnect()
{
    if (!FDestroying)
        FConnection->SetConnected(false);
}

std::shared_ptr<TAdoRecordset> TADODatabase::ExecuteQuery(const QString &sql)
{
    const std::shared_ptr<TOdbcConnection> &connection = FConnection->ConnectionObject();
    // The pointer is null while disconnected, so this must come before CreateStatement.
    if (!connection)
        throw ECustomException(QStringLiteral("Operation is not allowed when the object is closed."));
    return std::make_shared<TOdbcRecordset>(connection->CreateStatement(), sql);
}

std::shared_ptr<IQeltDataSet> TADODatabase::WrapRecordset(std::shared_ptr<TAdoRecordset> recordset)
{
    return std::make_shared<TQeltAdoDataSet>(std::move(recordset));
}

QString TADODatabase::QuoteName(const QString &name) const
{
    // With no quote characters set, a double quote serves on both sides; a single character serves
    // as both opening and closing. Only the closing quote is doubled: under "[]" the name a]b
    // becomes [a]]b], while a[b becomes [a[b].
    const QChar opening = FQuoteChars.isEmpty() ? QChar(u'"') : FQuoteChars.front();
    const QChar closing = FQuoteChars.size() < 2 ? opening : FQuoteChars.at(1);
    QString escaped = name;
    escaped.replace(closing, QString(2, closing));
    return opening + escaped + closing;
}

QString TADODatabase::QuoteSchemaName(const QString &schema, const QString &name) const
{
    if (SameIdentifier(schema, QString()))
        return QuoteName(name);
    return QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

QString TADODatabase::QuoteObjectName(const QString &qualifiedName) const
{
    const TObjectName parts = SplitObjectName(qualifiedName);
    return QuoteSchemaName(parts.Schema, parts.Name);
}

QString TADODatabase::NextQuoteChars(const QString &quoteChars)
{
    if (quoteChars == DoubleQuotes)
        return Brackets;
    if (quoteChars == Brackets)
        return Backquotes;
    return DoubleQuotes;
}

template <typename TRun> auto TADODatabase::WithQuoteFallback(TRun run) -> decltype(run())
{
    // Any std::exception counts as a failed try, whatever its cause. Starting from two double
    // quotes, the tries use those, then "[]", then "``"; the third failure is rethrown without
    // another step, so "``" stays current. Starting from any of these three pairs, every pair gets
    // one try.
    for (int attempt = 1;; ++attempt) {
        try {
            return run();
        } catch (const std::exception &) {
            if (attempt == 3)
                throw;
            FQuoteChars = NextQuoteChars(FQuoteChars);
        }
    }
}

std::shared_ptr<IQeltDataSet> TADODatabase::OpenQuotedTable(const std::function<QString()> &quotedName)
{
    // quotedName() has to be called inside the lambda: a name quoted once beforehand would repeat
    // the same failing text at every try.
    return WithQuoteFallback(
        [&] { return WrapRecordset(ExecuteQuery(QStringLiteral("select * from ") + quotedName())); });
}

qint64 TADODatabase::CountQuotedTable(const std::function<QString()> &quotedName)
{
    try {
        return WithQuoteFallback([&] {
            const std::shared_ptr<TAdoRecordset> recordset =
                ExecuteQuery(QStringLiteral("select count(*) as C from ") + quotedName());
            bool ok = false;
            const qint64 count = recordset->Value(QStringLiteral("C")).toLongLong(&ok);
            // A count that does not convert gives 0 at once; since nothing is raised, no other
            // quote pair is tried.
            return ok ? count : qint64(0);
        });
    } catch (const std::exception &) {
        // Callers cannot tell this 0 from the count of an empty table.
        return 0;
    }
}

std::shared_ptr<IQeltDataSet> TADODatabase::OpenTableIntf(const QString &tableName)
{
    return OpenQuotedTable([&] { return QuoteObjectName(tableName); });
}

qint64 TADODatabase::GetRecordCount(const QString &tableName)
{
    return CountQuotedTable([&] { return QuoteObjectName(tableName); });
}

std::shared_ptr<IQeltDataSet> TADODatabase::OpenTableIntf(const QString &schema, const QString &tableName)
{
    return OpenQuotedTable([&] { return QuoteSchemaName(schema, tableName); });
}

qint64 TADODatabase::GetRecordCount(const QString &schema, const QString &tableName)
{
    return CountQuotedTable([&] { return QuoteSchemaName(schema, tableName); });
}

} // namespace Tallowin
