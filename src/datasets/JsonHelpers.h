// JSON and JSONB through the engine of the connection a value belongs to: whether a text is
// JSON, whether a blob is JSONB, the conversions both ways, the field helpers of the cell viewers
// and the pretty-printer of JSON text.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;
class TField;

/// Whether the engine takes the text as JSON: "select json_valid(:v, 1)", or "select
/// json_valid(:v)" on a library without the two-argument form; false for an empty text, a null
/// connection, or a library without JSON functions. Engine errors propagate (ESQLiteException).
bool IsJsonText(TDLSQLiteDatabase *database, const QString &text);
/// Whether the engine takes the bytes as JSONB ("select json_valid(:v, 8)"); false for no
/// bytes, a null connection, or a library without JSONB (then no query runs).
bool IsJsonbBlob(TDLSQLiteDatabase *database, const QByteArray &bytes);
/// "select json(:v)" of the bytes: the text, empty for NULL, no row or a null connection.
QString JsonbToText(TDLSQLiteDatabase *database, const QByteArray &bytes);
/// "select jsonb(:v)" of the text: the bytes, empty for NULL or a null connection. The engine's
/// error for invalid JSON, or for a library without JSONB, propagates.
QByteArray TextToJsonb(TDLSQLiteDatabase *database, const QString &text);

/// Whether the two-argument json_valid and jsonb() exist on the connection; probed by compiling
/// them, once per library load and again after the connection loaded an extension.
struct TJsonSupport
{
    bool JsonValid = false;
    bool JsonValidFlags = false;
    bool Jsonb = false;
};
TJsonSupport JsonSupport(TDLSQLiteDatabase &database);

/// Only a field of a SQL dataset with a connection counts. Text is cleared; true with the JSON
/// text when the field's bytes are JSONB.
bool TryFieldJsonbAsText(const TField *field, QString &text);
/// The same with given bytes, the field only naming the connection.
bool TryJsonbAsText(const TField *field, const QByteArray &bytes, QString &text);
QString JsonbAsTextOrDefault(const TField *field, const QByteArray &bytes, const QString &defaultText);
QString FieldJsonbAsTextOrDefault(const TField *field, const QString &defaultText);

/// The JSON text pretty-printed: one value per line, indentSize blanks per level, ": " after
/// keys, empty arrays and objects kept on one line, string literals copied unchanged, blanks
/// and line breaks between tokens dropped. Lines end with CR LF. Any text is accepted.
QString FormatJsonText(const QString &text, int indentSize);

} // namespace Tallowin
