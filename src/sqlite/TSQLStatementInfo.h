// What the connection needs to know of a statement before and after running it: its kind,
// the savepoint, database and pragma it names, the key it sets; and the masking of keys in
// statement text that leaves the connection.
#pragma once

#include "sql/TSQLBase.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Tallowin {

/// The facts of the first statement of a text, read from its tokens. A plain value.
/// This is the connection's seam for statement analysis: the grammar-based analysis takes
/// it over once it exists, the fields stay the same.
struct TSQLStatementInfo
{
    /// Kind of the main statement (a WITH statement gives the kind of the statement it leads to).
    TSQLCommand Command = TSQLCommand::scUnknown;
    /// SAVEPOINT, RELEASE and ROLLBACK TO: the savepoint name, dequoted.
    QString SavepointName;
    /// ATTACH ... AS name and DETACH name: the database name, dequoted.
    QString DatabaseName;
    /// ATTACH ... KEY key: the key bytes (empty when there is no KEY clause).
    QByteArray EncryptionKey;
    /// PRAGMA [schema.]name [= value | (value)]: the name, dequoted, and the value as written.
    QString PragmaName;
    QString PragmaValue;
    /// Number of tokens of the first statement and the text of its second token.
    int TokenCount = 0;
    QString SecondToken;

    /// Analyses the first statement of sql (comments and blanks skipped).
    static TSQLStatementInfo Analyze(const QString &sql);
    /// Only the kind, read from the leading words (cheaper than Analyze for most statements).
    static TSQLCommand MainCommand(const QString &sql);
};

/// Where a masked stretch of text was: start (0-based) and length in the original text,
/// and its length in the masked text.
struct TMaskedSpan
{
    int Start = 0;
    int Length = 0;
    int MaskedLength = 0;
};

/// The text shown in place of a key.
inline constexpr char MaskedKeyText[] = "'***'";

/// sql with the values of PRAGMA key, rekey, hexkey and hexrekey and the KEY of ATTACH replaced
/// by MaskedKeyText, in every statement of the text. spans (optional) receives the replaced
/// stretches in text order. A text without such a statement comes back unchanged.
QString MaskEncryptionKeys(const QString &sql, QList<TMaskedSpan> *spans = nullptr);

/// A 0-based position of the original text mapped into the masked text (a position inside a
/// masked stretch maps to its start).
int MapToMaskedPosition(const QList<TMaskedSpan> &spans, int position);

/// Bytes of a key value as written in a statement: a blob literal's bytes, a quoted text's
/// UTF-8 bytes, else the UTF-8 bytes of the word. hex gives the bytes of the hexadecimal digits.
QByteArray KeyValueToBytes(const QString &value, bool hex);

} // namespace Tallowin
