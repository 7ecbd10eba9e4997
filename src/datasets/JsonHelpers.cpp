/*
 * Asks the SQLite library behind a connection whether a value is JSON text or JSONB, converts
 * between the two, and lays out JSON text for reading. The two checks first consult JsonSupport,
 * which remembers per connection what the library offers, and then run a one-parameter select
 * through QueryValue; the conversions run their select without that probe. The helpers that take a
 * field reach the connection through its dataset and convert bytes only after the JSONB check has
 * passed. FormatJsonText scans characters and needs no connection.
 */
#include "datasets/JsonHelpers.h"

#include "datasets/TDLQuery.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QPointer>

#include <vector>

namespace Tallowin {

namespace {

// SQLite tells text from blob arguments, so the caller states which one the value is; JSONB has to
// arrive as a blob.
enum class TBindAs { Text, Blob };
enum class TRead { Value, Bytes };

// Runs one of the helper statements: the first field of the first row (as bytes when asked),
// invalid for no row or NULL.
QVariant QueryValue(TDLSQLiteDatabase &database, const QString &sql, TBindAs bindAs, const QVariant &value,
                    TRead read = TRead::Value)
{
    TDLQuery query;
    query.SetDatabase(&database);
    query.SetSQL({sql});
    // Only the first parameter is bound, so a helper statement may use no more than one.
    if (query.ParamCount() > 0) {
        TParam &param = query.Params()[0];
        param.SetDataType(bindAs == TBindAs::Blob ? TFieldType::ftBlob : TFieldType::ftWideString);
        param.SetValue(value);
    }
    query.Open();
    if (query.IsEmpty() || query.FieldCount() == 0)
        return QVariant();
    const TField *field = query.Field(0);
    if (field->IsNull())
        return QVariant();
    // The value is taken out into a QVariant here because the query is a local and ends with this
    // call.
    return read == TRead::Bytes ? QVariant(field->AsBytes()) : field->AsVariant();
}

bool Compiles(TDLSQLiteDatabase &database, const char *sql)
{
    // Preparing already resolves function names and argument counts, so a missing function or form
    // fails here and the statement never has to run.
    const TSQLite3Driver &driver = *database.SQLite3Driver();
    TStatementGuard statement(driver);
    return driver.sqlite3_prepare_v2(database.Handle(), sql, -1, statement.Receive(), nullptr) == 0 && statement;
}

// One connection's cached answer, together with the library generation and extension count it was
// measured under; a change in either makes it stale.
struct TJsonProbe
{
    // Becomes null when the connection object is destroyed, which is how JsonSupport finds entries
    // to drop.
    QPointer<TDLSQLiteDatabase> Database;
    int Generation = -1;
    int ExtensionLoads = -1;
    TJsonSupport Support;
};

// The probes of the connections asked so far (main thread only, like the connections).
std::vector<TJsonProbe> &Probes()
{
    static std::vector<TJsonProbe> probes;
    return probes;
}

TDLSQLiteDatabase *ConnectionOf(const TField *field)
{
    // A null field, a field outside an SQL dataset and a dataset without a connection all end as
    // null, so callers need a single test.
    if (field == nullptr)
        return nullptr;
    const auto *dataSet = dynamic_cast<const TDLSQLDataSet *>(field->DataSet());
    return dataSet != nullptr ? dataSet->Database() : nullptr;
}

} // namespace

TJsonSupport JsonSupport(TDLSQLiteDatabase &database)
{
    std::vector<TJsonProbe> &probes = Probes();
    // Entries of destroyed connections go first, which keeps the list from growing with every
    // connection ever opened.
    std::erase_if(probes, [](const TJsonProbe &probe) { return probe.Database.isNull(); });
    const int generation = database.SQLite3Driver()->LoadGeneration();
    auto it = std::find_if(probes.begin(), probes.end(),
                           [&database](const TJsonProbe &probe) { return probe.Database == &database; });
    if (it == probes.end()) {
        probes.push_back(TJsonProbe{&database, -1, -1, {}});
        // The iterator is fetched again because push_back may move the elements and invalidate the
        // old one.
        it = probes.end() - 1;
    }
    // An extension can add JSON functions to an open connection, so its load count matters as well
    // as the library generation.
    if (it->Generation != generation || it->ExtensionLoads != database.ExtensionLoadCount()) {
        database.CheckConnected();
        it->Support.JsonValid = Compiles(database, "select json_valid('1')");
        it->Support.JsonValidFlags = Compiles(database, "select json_valid('1', 1)");
        it->Support.Jsonb = Compiles(database, "select jsonb('1')");
        // The marks are stored only after the probes, so an exception from the connection check
        // leaves the entry stale and the next call probes again.
        it->Generation = generation;
        it->ExtensionLoads = database.ExtensionLoadCount();
    }
    return it->Support;
}

bool IsJsonText(TDLSQLiteDatabase *database, const QString &text)
{
    if (database == nullptr || text.isEmpty())
        return false;
    const TJsonSupport support = JsonSupport(*database);
    QString sql;
    // The two-argument form is preferred, and the one-argument form serves only libraries that
    // lack it.
    if (support.JsonValidFlags)
        sql = QStringLiteral("select json_valid(:v, %1)").arg(1);
    else if (support.JsonValid)
        sql = QStringLiteral("select json_valid(:v)");
    else
        return false;
    const QVariant result = QueryValue(*database, sql, TBindAs::Text, text);
    // A NULL result is invalid here and counts as not JSON, like a 0.
    return result.isValid() && result.toLongLong() == 1;
}

bool IsJsonbBlob(TDLSQLiteDatabase *database, const QByteArray &bytes)
{
    if (database == nullptr || bytes.isEmpty())
        return false;
    const TJsonSupport support = JsonSupport(*database);
    // Both functions are required before any query runs, since preparing a call the library lacks
    // would raise an error instead of answering no.
    if (!support.JsonValidFlags || !support.Jsonb)
        return false;
    const QVariant result =
        QueryValue(*database, QStringLiteral("select json_valid(:v, %1)").arg(8), TBindAs::Blob, bytes);
    return result.isValid() && result.toLongLong() == 1;
}

QString JsonbToText(TDLSQLiteDatabase *database, const QByteArray &bytes)
{
    if (database == nullptr)
        return QString();
    return QueryValue(*database, QStringLiteral("select json(:v)"), TBindAs::Blob, bytes).toString();
}

QByteArray TextToJsonb(TDLSQLiteDatabase *database, const QString &text)
{
    if (database == nullptr)
        return QByteArray();
    return QueryValue(*database, QStringLiteral("select jsonb(:v)"), TBindAs::Text, text, TRead::Bytes).toByteArray();
}

bool TryJsonbAsText(const TField *field, const QByteArray &bytes, QString &text)
{
    text.clear();
    TDLSQLiteDatabase *database = ConnectionOf(field);
    // The check comes before the conversion because json() raises an error for a blob that is not
    // JSONB, while this method has to answer false.
    if (database == nullptr || !IsJsonbBlob(database, bytes))
        return false;
    text = JsonbToText(database, bytes);
    return true;
}

bool TryFieldJsonbAsText(const TField *field, QString &text)
{
    text.clear();
    // Tested before AsBytes, so a null field is never dereferenced and no bytes are read for a
    // field without a connection.
    if (ConnectionOf(field) == nullptr)
        return false;
    return TryJsonbAsText(field, field->AsBytes(), text);
}

QString JsonbAsTextOrDefault(const TField *field, const QByteArray &bytes, const QString &defaultText)
{
    QString text;
    return TryJsonbAsText(field, bytes, text) ? text : defaultText;
}

QString FieldJsonbAsTextOrDefault(const TField *field, const QString &defaultText)
{
    QString text;
    return TryFieldJsonbAsText(field, text) ? text : defaultText;
}

// Copies the text token by token without validating it, holding each line break back until the
// next token is known. With indentSize 2, {"a":[1,2]} puts "{" on the first line, "a": [ after 2
// blanks, 1, and 2 on lines of their own after 4, "]" after 2 and "}" after none.
QString FormatJsonText(const QString &text, int indentSize)
{
    if (text.isEmpty())
        return QString();
    const auto isBlank = [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; };
    const auto isDelimiter = [&isBlank](QChar c) {
        return isBlank(c) || c == u'"' || c == u',' || c == u':' || c == u'[' || c == u']' || c == u'{' || c == u'}';
    };
    QString out;
    out.reserve(text.size() * 2);
    int depth = 0;
    bool lineBreakPending = false;
    const auto newLine = [&out, indentSize](int level) {
        out += QStringLiteral("\r\n");
        out += QString(qsizetype(level) * indentSize, u' ');
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (lineBreakPending) {
            newLine(depth);
            lineBreakPending = false;
        }
        if (c == u'"') {
            out += c;
            ++i;
            // Inside a literal, blanks and brackets are plain content. A backslash takes the next
            // character with it, so an escaped quote does not end the literal; an unclosed one
            // runs to the end of the text.
            while (i < size) {
                const QChar s = text[i++];
                out += s;
                if (s == u'\\') {
                    if (i < size)
                        out += text[i++];
                } else if (s == u'"') {
                    break;
                }
            }
        } else if (c == u',') {
            out += c;
            lineBreakPending = true;
            ++i;
        } else if (c == u':') {
            out += QStringLiteral(": ");
            ++i;
        } else if (c == u'[' || c == u'{') {
            out += c;
            // Looks past blanks for a closing bracket, so "[  ]" comes out as "[]" and depth does
            // not change.
            qsizetype next = i + 1;
            while (next < size && isBlank(text[next]))
                ++next;
            if (next < size && (text[next] == u']' || text[next] == u'}')) {
                out += text[next];
                i = next + 1;
            } else {
                ++depth;
                lineBreakPending = true;
                ++i;
            }
        } else if (c == u']' || c == u'}') {
            // Surplus closing brackets stay at level 0, which keeps the indent width from going
            // negative.
            if (depth > 0)
                --depth;
            newLine(depth);
            out += c;
            ++i;
        } else {
            // Numbers, words and stray characters are copied up to the next delimiter. The current
            // character is not one, so the loop always moves on.
            while (i < size && !isDelimiter(text[i]))
                out += text[i++];
        }
    }
    return out;
}

} // namespace Tallowin
