/*
 * Runs SQL text and catalog calls on one ODBC statement handle and turns the rows into Qt values.
 * Each query or catalog call goes through Prepare, which closes the last cursor, then the ODBC
 * call, then Describe, which fills FColumns. Fetch and Value depend on that list: with no columns
 * Fetch returns false without asking the driver, and Value chooses the C type to request from the
 * column's SQL type. Release frees the handle and empties the list; after it, calls that go
 * through CheckAlive raise SQLSTATE 08003, while CloseCursor just returns.
 */
#include "platform/odbc/TOdbcStatement.h"

#include "platform/odbc/EOdbcError.h"
#include "platform/odbc/OdbcHandles_p.h"
#include "platform/odbc/TOdbcConnection.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <limits>

namespace Tallowin {

using namespace OdbcDetail;

namespace {

// The size of one piece of a long value.
constexpr SQLLEN PieceBytes = 32768;

// Null for an empty text: catalog calls take null as "no restriction".
SQLWCHAR *OptionalText(const QString &text)
{
    return text.isEmpty() ? nullptr : WideText(text);
}

// The name as a search pattern that matches only itself.
QString LiteralPattern(const QString &name, const QString &escape)
{
    // Without an escape character the name goes out unchanged, so an underscore or percent sign in
    // it still works as a wildcard.
    if (escape.isEmpty())
        return name;
    QString pattern;
    pattern.reserve(name.size());
    for (const QChar c : name) {
        // The escape character is escaped too, otherwise a name that contains it would change the
        // meaning of the character after it. With a backslash as escape, a_b becomes a\_b.
        if (c == u'_' || c == u'%' || QStringView(&c, 1) == escape)
            pattern += escape;
        pattern += c;
    }
    return pattern;
}

} // namespace

TOdbcStatement::TOdbcStatement(std::shared_ptr<TOdbcConnection> connection) : FConnection(std::move(connection))
{
    // The handle goes into a local first and reaches the member after the check, so a failed
    // allocation leaves the member null. The exception then leaves the constructor, and the
    // destructor does not run.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FConnection->Handle(), &statement), SQL_HANDLE_DBC, FConnection->Handle(),
          "SQLAllocHandle");
    FStatement = statement;
}

TOdbcStatement::~TOdbcStatement()
{
    // The handle must go before the connection does; the shared pointer member guarantees that,
    // because it is released after this body. Forget takes the raw pointer out of the connection's
    // set, which would otherwise keep the address of a dead object.
    Release();
    FConnection->Forget(this);
}

void TOdbcStatement::Release()
{
    // May run twice, first from the connection and later from the destructor: the null check and
    // the reset below turn the second run into a no-op.
    if (FStatement != nullptr)
        SQLFreeHandle(SQL_HANDLE_STMT, FStatement);
    FStatement = nullptr;
    FColumns.clear();
}

void TOdbcStatement::CheckAlive() const
{
    if (FStatement == nullptr)
        throw EOdbcError(QStringLiteral("[08003] The connection is closed"), QStringLiteral("08003"));
}

void TOdbcStatement::Prepare()
{
    CheckAlive();
    // The old columns go before the new call, so when that call fails the list stays empty and
    // Fetch reports no rows instead of reading with a stale description.
    FColumns.clear();
    // SQL_CLOSE has no effect when no cursor is open, so this also fits the first use of the
    // handle.
    SQLFreeStmt(FStatement, SQL_CLOSE);
}

void TOdbcStatement::Execute(const QString &sql)
{
    Prepare();
    Check(SQLExecDirectW(FStatement, WideText(sql), SQL_NTS), SQL_HANDLE_STMT, FStatement, "SQLExecDirectW");
    Describe();
}

void TOdbcStatement::Tables()
{
    Prepare();
    Check(SQLTablesW(FStatement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, FStatement,
          "SQLTablesW");
    Describe();
}

void TOdbcStatement::Columns(const QString &schema, const QString &table)
{
    // Comes before the question for the escape character, so a closed connection is reported as
    // 08003 before the connection is used.
    Prepare();
    const QString escape = FConnection->SearchPatternEscape();
    const QString schemaPattern = LiteralPattern(schema, escape);
    const QString tablePattern = LiteralPattern(table, escape);
    Check(SQLColumnsW(FStatement, nullptr, 0, OptionalText(schemaPattern), SQL_NTS, WideText(tablePattern), SQL_NTS,
                      nullptr, 0),
          SQL_HANDLE_STMT, FStatement, "SQLColumnsW");
    Describe();
}

void TOdbcStatement::Statistics(const QString &schema, const QString &table)
{
    Prepare();
    // Unlike the column call, this one takes schema and table as plain names and not as search
    // patterns, so nothing is escaped here.
    Check(SQLStatisticsW(FStatement, nullptr, 0, OptionalText(schema), SQL_NTS, WideText(table), SQL_NTS, SQL_INDEX_ALL,
                         SQL_QUICK),
          SQL_HANDLE_STMT, FStatement, "SQLStatisticsW");
    Describe();
}

void TOdbcStatement::PrimaryKeys(const QString &schema, const QString &table)
{
    Prepare();
    Check(SQLPrimaryKeysW(FStatement, nullptr, 0, OptionalText(schema), SQL_NTS, WideText(table), SQL_NTS),
          SQL_HANDLE_STMT, FStatement, "SQLPrimaryKeysW");
    Describe();
}

void TOdbcStatement::Describe()
{
    // The count is 0 after a statement without a result set, such as an UPDATE; the loop then adds
    // nothing and FColumns stays empty.
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(FStatement, &count), SQL_HANDLE_STMT, FStatement, "SQLNumResultCols");
    FColumns.reserve(size_t(count));
    // ODBC numbers result columns from 1, while FColumns and Value count from 0.
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        Check(SQLDescribeColW(FStatement, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits,
                              &nullable),
              SQL_HANDLE_STMT, FStatement, "SQLDescribeColW");
        SQLLEN isUnsigned = SQL_FALSE;
        Check(SQLColAttributeW(FStatement, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned), SQL_HANDLE_STMT,
              FStatement, "SQLColAttributeW");
        TOdbcColumn column;
        // For a name longer than the buffer the driver reports the full length, not the copied
        // one. The limit of 511 characters, the buffer less its terminator, keeps the read inside
        // the array.
        column.Name = FromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        column.SqlType = type;
        column.Size = qint64(std::min<SQLULEN>(size, SQLULEN(std::numeric_limits<qint64>::max())));
        column.DecimalDigits = digits;
        // A driver that cannot tell reports SQL_NULLABLE_UNKNOWN, which counts as nullable here.
        column.Nullable = nullable != SQL_NO_NULLS;
        // Character and date types report "unsigned" too; it only means something for numbers.
        column.Unsigned = isUnsigned == SQL_TRUE;
        FColumns.push_back(column);
    }
}

bool TOdbcStatement::Fetch()
{
    CheckAlive();
    // Fetching without a result set is an error in ODBC; callers get the plain end of rows
    // instead.
    if (FColumns.empty())
        return false;
    const SQLRETURN code = SQLFetch(FStatement);
    if (code == SQL_NO_DATA)
        return false;
    Check(code, SQL_HANDLE_STMT, FStatement, "SQLFetch");
    return true;
}

void TOdbcStatement::CloseCursor()
{
    if (FStatement != nullptr)
        SQLFreeStmt(FStatement, SQL_CLOSE);
}

namespace {

// One fixed-size value; false for NULL.
template <typename T> bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T &value)
{
    // The C type must describe exactly the layout of T, because the driver writes straight into
    // value. For NULL it writes nothing there, so the caller must look at the result first.
    SQLLEN indicator = 0;
    Check(SQLGetData(statement, column, cType, &value, sizeof(T), &indicator), SQL_HANDLE_STMT, statement,
          "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

// A long value in pieces: text as UTF-16 (each piece ends in a terminator the driver adds),
// binary as it is. Null for NULL. The first piece goes through a buffer on the stack, so short
// values cost no allocation of a piece.
QVariant ReadLong(SQLHSTMT statement, SQLUSMALLINT column, bool text)
{
    // Aligned for SQLWCHAR because the same bytes are read as wide characters below.
    alignas(SQLWCHAR) char stackPiece[4096];
    QByteArray heapPiece;
    char *piece = stackPiece;
    SQLLEN pieceBytes = SQLLEN(sizeof stackPiece);
    QByteArray bytes;
    const SQLLEN terminator = text ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLRETURN code =
            SQLGetData(statement, column, text ? SQL_C_WCHAR : SQL_C_BINARY, piece, pieceBytes, &indicator);
        // The driver answers so when the earlier calls have already delivered the whole value;
        // what was collected is then complete.
        if (code == SQL_NO_DATA)
            break;
        Check(code, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return {};
        // The terminator takes part of every text piece: with 2-byte characters, 4094 of the 4096
        // bytes carry text. Binary pieces use the whole buffer.
        const SQLLEN room = pieceBytes - terminator;
        // SQL_SUCCESS_WITH_INFO can stand for other warnings, so the length decides. The indicator
        // tells what was left before this call: a text of 10000 bytes first reports 10000 against
        // room for 4094, then 5906 against 32766, which ends the loop.
        const bool truncated = code == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        const SQLLEN got = truncated ? room : std::min(indicator, room);
        if (first && !truncated) {
            if (text)
                return FromWide(reinterpret_cast<const SQLWCHAR *>(piece), got / qsizetype(sizeof(SQLWCHAR)));
            return QByteArray(piece, got);
        }
        bytes.append(piece, got);
        if (!truncated)
            break;
        if (first) {
            // A long value: the rest in large pieces.
            if (indicator != SQL_NO_TOTAL)
                bytes.reserve(qsizetype(indicator) + terminator);
            heapPiece.resize(PieceBytes);
            // The pointer stays valid for the remaining rounds because heapPiece is not resized
            // again.
            piece = heapPiece.data();
            pieceBytes = PieceBytes;
        }
    }
    if (!text)
        return bytes;
    return FromWide(reinterpret_cast<const SQLWCHAR *>(bytes.constData()), bytes.size() / qsizetype(sizeof(SQLWCHAR)));
}

} // namespace

QVariant TOdbcStatement::Value(int column)
{
    CheckAlive();
    // The checked access throws std::out_of_range for a bad index; a negative one becomes a huge
    // unsigned number and fails the same way.
    const TOdbcColumn &description = FColumns.at(size_t(column));
    const auto number = SQLUSMALLINT(column + 1);
    switch (description.SqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT: {
        // BIGINT is the one integer type here whose unsigned values can exceed qint64. Smaller
        // unsigned types fit the signed read below, and an unsigned 5 still comes back as qint64.
        if (description.Unsigned && description.SqlType == SQL_BIGINT) {
            SQLUBIGINT value = 0;
            if (!ReadFixed(FStatement, number, SQL_C_UBIGINT, value))
                return {};
            if (value > SQLUBIGINT(std::numeric_limits<qint64>::max()))
                return QVariant::fromValue(quint64(value));
            return QVariant::fromValue(qint64(value));
        }
        SQLBIGINT value = 0;
        return ReadFixed(FStatement, number, SQL_C_SBIGINT, value) ? QVariant::fromValue(qint64(value)) : QVariant();
    }
    case SQL_BIT: {
        unsigned char value = 0;
        return ReadFixed(FStatement, number, SQL_C_BIT, value) ? QVariant(value != 0) : QVariant();
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double value = 0;
        return ReadFixed(FStatement, number, SQL_C_DOUBLE, value) ? QVariant(value) : QVariant();
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        SQL_DATE_STRUCT value{};
        if (!ReadFixed(FStatement, number, SQL_C_TYPE_DATE, value))
            return {};
        return QDate(value.year, value.month, value.day);
    }
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        SQL_TIME_STRUCT value{};
        if (!ReadFixed(FStatement, number, SQL_C_TYPE_TIME, value))
            return {};
        return QTime(value.hour, value.minute, value.second);
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        // The fraction counts billionths of a second, and the division leaves whole milliseconds:
        // 123456789 becomes 123 and the rest is dropped.
        SQL_TIMESTAMP_STRUCT value{};
        if (!ReadFixed(FStatement, number, SQL_C_TYPE_TIMESTAMP, value))
            return {};
        // The wall-clock value as stored: no time zone, so no daylight-saving gap can move it.
        return QDateTime(QDate(value.year, value.month, value.day),
                         QTime(value.hour, value.minute, value.second, int(value.fraction / 1000000)), Qt::UTC);
    }
    case SQL_GUID: {
        SQLGUID value{};
        if (!ReadFixed(FStatement, number, SQL_C_GUID, value))
            return {};
        return QUuid(value.Data1, value.Data2, value.Data3, value.Data4[0], value.Data4[1], value.Data4[2],
                     value.Data4[3], value.Data4[4], value.Data4[5], value.Data4[6], value.Data4[7]);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ReadLong(FStatement, number, false);
    default:
        // Characters, DECIMAL and NUMERIC (their exact text), intervals and driver types.
        return ReadLong(FStatement, number, true);
    }
}

std::vector<QVariant> TOdbcStatement::ReadRow()
{
    std::vector<QVariant> row;
    row.reserve(FColumns.size());
    // Goes from the first column to the last because SQLGetData is generally limited to ascending
    // order. A column that Value already read in this row would be read a second time here.
    for (int i = 0; i < int(FColumns.size()); ++i)
        row.push_back(Value(i));
    return row;
}

} // namespace Tallowin
