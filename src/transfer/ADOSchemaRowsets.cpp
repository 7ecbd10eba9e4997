/*
 * Turns the answers of ODBC catalog calls into in-memory rowsets with ADO's schema column names.
 * Each reader makes a statement on the caller's connection, runs one catalog call, collects the
 * rows with ReadAll and appends them, rearranged, to a new rowset that the caller owns. The enums
 * give the positions in the driver's rows, and At reads them so that a short row yields null.
 * ReadIndexesRowset needs a second call through PrimaryKeyIndexName, because index statistics do
 * not tell which index belongs to the primary key.
 */
#include "transfer/ADOSchemaRowsets.h"

#include "platform/odbc/TOdbcConnection.h"
#include "platform/odbc/TOdbcStatement.h"
#include "transfer/ADOTypes.h"
#include "transfer/TAdoRecordset.h"

#include <QStringList>

#include <map>

namespace Tallowin {

namespace {

// The result columns of the ODBC 3 catalog calls, 0-based.
enum TTablesColumn { tcCatalog, tcSchema, tcName, tcType, tcRemarks };
// The enumerators count up without gaps, so unused ones must stay to keep the later positions
// right: ccOrdinalPosition is 16 here, column 17 in ODBC's own numbering from 1.
enum TColumnsColumn {
    ccCatalog,
    ccSchema,
    ccTable,
    ccName,
    ccDataType,
    ccTypeName,
    ccColumnSize,
    ccBufferLength,
    ccDecimalDigits,
    ccRadix,
    ccNullable,
    ccRemarks,
    ccDefault,
    ccSqlDataType,
    ccDateTimeSub,
    ccOctetLength,
    ccOrdinalPosition,
};
enum TStatisticsColumn {
    scCatalog,
    scSchema,
    scTable,
    scNonUnique,
    scQualifier,
    scIndexName,
    scType,
    scOrdinalPosition,
    scColumnName,
    scAscOrDesc,
};
// The key's name comes last, after the sequence number, unlike the index name in the statistics
// rows.
enum TPrimaryKeysColumn { pcCatalog, pcSchema, pcTable, pcColumnName, pcKeySeq, pcName };

// Every row of the statement's current result.
std::vector<std::vector<QVariant>> ReadAll(TOdbcStatement &statement)
{
    std::vector<std::vector<QVariant>> rows;
    // The rows are copied out before the cursor closes, so callers can work on them without an
    // open result.
    while (statement.Fetch())
        rows.push_back(statement.ReadRow());
    statement.CloseCursor();
    return rows;
}

QVariant At(const std::vector<QVariant> &row, size_t column)
{
    // A driver may return fewer columns than the enums list. The invalid QVariant given then reads
    // as 0 through toInt and as an empty text through toString.
    return column < row.size() ? row[column] : QVariant();
}

QString TextAt(const std::vector<QVariant> &row, size_t column)
{
    return At(row, column).toString();
}

// The driver gave the rows of the name it was asked for (a driver without a pattern escape can
// match more).
bool IsTheTable(const std::vector<QVariant> &row, size_t schemaColumn, size_t tableColumn, const QString &schema,
                const QString &table)
{
    // Catalog calls can treat "_" in a name as a wildcard, so asking for "a_b" may also bring
    // "axb". The comparison is case-sensitive, and an empty schema accepts rows of any schema.
    return TextAt(row, tableColumn) == table && (schema.isEmpty() || TextAt(row, schemaColumn) == schema);
}

} // namespace

std::unique_ptr<TAdoRowset> ReadTablesRowset(TOdbcConnection &connection)
{
    auto rowset = std::make_unique<TAdoRowset>(
        QStringList{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("TABLE_TYPE"), QStringLiteral("DESCRIPTION")});
    const std::shared_ptr<TOdbcStatement> statement = connection.CreateStatement();
    statement->Tables();
    // AppendRow takes its values by position, so their order must match the column names given
    // above.
    for (std::vector<QVariant> &row : ReadAll(*statement))
        rowset->AppendRow(
            {At(row, tcCatalog), At(row, tcSchema), At(row, tcName), At(row, tcType), At(row, tcRemarks)});
    return rowset;
}

std::unique_ptr<TAdoRowset> ReadColumnsRowset(TOdbcConnection &connection, const QString &schema, const QString &table)
{
    auto rowset = std::make_unique<TAdoRowset>(QStringList{
        QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
        QStringLiteral("COLUMN_NAME"), QStringLiteral("ORDINAL_POSITION"), QStringLiteral("COLUMN_DEFAULT"),
        QStringLiteral("IS_NULLABLE"), QStringLiteral("DATA_TYPE"), QStringLiteral("CHARACTER_MAXIMUM_LENGTH"),
        QStringLiteral("NUMERIC_PRECISION"), QStringLiteral("NUMERIC_SCALE")});
    const std::shared_ptr<TOdbcStatement> statement = connection.CreateStatement();
    statement->Columns(schema, table);
    for (const std::vector<QVariant> &row : ReadAll(*statement)) {
        if (!IsTheTable(row, ccSchema, ccTable, schema, table))
            continue;
        const int sqlType = At(row, ccDataType).toInt();
        const QVariant size = At(row, ccColumnSize);
        // Null and nonzero both count as nullable: ODBC's 0 means no nulls, 1 nullable and 2
        // unknown, so an unknown state is reported as true.
        const QVariant nullable = At(row, ccNullable);
        // The driver has one size column, which this flag helps to sort into two. A character
        // column of size 50 gets a maximum length of 50 and null precision; a decimal(10,2) gets
        // precision 10, scale 2 and a null length.
        const bool numeric = IsOdbcNumericType(sqlType);
        rowset->AppendRow(
            {At(row, ccCatalog), At(row, ccSchema), At(row, ccTable), At(row, ccName), At(row, ccOrdinalPosition),
             At(row, ccDefault), QVariant(!nullable.isValid() || nullable.toInt() != 0),
             QVariant(OdbcTypeToADOType(sqlType, false)), IsOdbcCharacterOrBinaryType(sqlType) ? size : QVariant(),
             numeric ? size : QVariant(), numeric ? At(row, ccDecimalDigits) : QVariant()});
    }
    return rowset;
}

namespace {

// The name of the table's primary-key index: the key's own name, else the index whose columns
// are the key's columns in key order.
QString PrimaryKeyIndexName(TOdbcConnection &connection, const QString &schema, const QString &table,
                            const std::vector<std::vector<QVariant>> &statistics)
{
    const std::shared_ptr<TOdbcStatement> statement = connection.CreateStatement();
    statement->PrimaryKeys(schema, table);
    // Keyed by sequence number, so the columns come out in key order whatever order the rows
    // arrive in.
    std::map<qint64, QString> keyColumns;
    for (const std::vector<QVariant> &row : ReadAll(*statement)) {
        // A driver that names the key settles the search at the first row with a name; the
        // comparison of columns below is for unnamed keys.
        if (!TextAt(row, pcName).trimmed().isEmpty())
            return TextAt(row, pcName);
        keyColumns.emplace(At(row, pcKeySeq).toLongLong(), TextAt(row, pcColumnName));
    }
    if (keyColumns.empty())
        return {};
    QStringList key;
    for (const auto &column : keyColumns)
        key.append(column.second);

    // Only a unique index can be the key's. Its columns in key order first; then the same columns
    // in any order, since a driver may give KEY_SEQ in table order.
    QStringList order;
    // This map sorts by index name, so order separately keeps the sequence in which the driver
    // listed the indexes; the first match in that sequence wins.
    std::map<QString, std::map<qint64, QString>> indexes;
    for (const std::vector<QVariant> &row : statistics) {
        const QString name = TextAt(row, scIndexName);
        // Table statistics come as rows without an index name and are passed over. A null in the
        // nonunique column converts to 0 and so counts as unique.
        if (name.trimmed().isEmpty() || At(row, scNonUnique).toInt() != 0)
            continue;
        if (!indexes.count(name))
            order.append(name);
        indexes[name].emplace(At(row, scOrdinalPosition).toLongLong(), TextAt(row, scColumnName));
    }
    // Gives an index's columns by ordinal position, in lower case, since the two catalog calls may
    // differ in the case of names.
    auto columnsOf = [&](const QString &name) {
        QStringList columns;
        for (const auto &column : indexes[name])
            columns.append(column.second.toLower());
        return columns;
    };
    QStringList keyLower;
    for (const QString &column : key)
        keyLower.append(column.toLower());
    // The exact order is tried on all candidates before the loose one. For a key (a, b) with
    // indexes on (b, a) and then (a, b), this pass picks the second; if just (b, a) exists, the
    // sorted comparison below finds it.
    for (const QString &name : order)
        if (columnsOf(name) == keyLower)
            return name;
    keyLower.sort();
    for (const QString &name : order) {
        QStringList columns = columnsOf(name);
        columns.sort();
        if (columns == keyLower)
            return name;
    }
    // An empty name tells ReadIndexesRowset to mark no row as the primary key.
    return {};
}

} // namespace

std::unique_ptr<TAdoRowset> ReadIndexesRowset(TOdbcConnection &connection, const QString &schema, const QString &table)
{
    auto rowset = std::make_unique<TAdoRowset>(
        QStringList{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("INDEX_NAME"), QStringLiteral("PRIMARY_KEY"), QStringLiteral("UNIQUE"),
                    QStringLiteral("AUTO_UPDATE"), QStringLiteral("ORDINAL_POSITION"), QStringLiteral("COLUMN_NAME"),
                    QStringLiteral("COLLATION")});
    const std::shared_ptr<TOdbcStatement> statement = connection.CreateStatement();
    statement->Statistics(schema, table);
    const std::vector<std::vector<QVariant>> rows = ReadAll(*statement);
    // The name must be known before the first row is appended, as each row carries the primary-key
    // flag. The statistics are read once and serve both steps.
    const QString primaryKey = PrimaryKeyIndexName(connection, schema, table, rows);
    for (const std::vector<QVariant> &row : rows) {
        const QVariant indexName = At(row, scIndexName);
        // A row without an index name is still passed on, but cannot be flagged as the primary
        // key.
        const bool isIndex = !indexName.toString().trimmed().isEmpty();
        // ODBC reports nonunique while the rowset wants unique, so the value is inverted: 0
        // becomes true and 1 false, and null stays null. In the same row, a sort mark of "D"
        // becomes 2 and anything else, null included, becomes 1.
        const QVariant nonUnique = At(row, scNonUnique);
        rowset->AppendRow({At(row, scCatalog), At(row, scSchema), At(row, scTable), indexName,
                           QVariant(isIndex && !primaryKey.isEmpty() && indexName.toString() == primaryKey),
                           nonUnique.isValid() ? QVariant(nonUnique.toInt() == 0) : QVariant(), QVariant(true),
                           At(row, scOrdinalPosition), At(row, scColumnName),
                           QVariant(TextAt(row, scAscOrDesc) == QLatin1String("D") ? 2 : 1)});
    }
    return rowset;
}

} // namespace Tallowin
