#include "sql/TAttachStmt.h"

#include "foundation/ECustomException.h"
#include "sql/TSQLBuilder.h"

namespace Tallowin {

namespace {

// The literal helpers of the datasets layer sit above this one, so the two conversions
// ATTACH needs are kept here in the same form.

int HexDigitValue(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (code >= u'A' && code <= u'F')
        return code - u'A' + 10;
    if (code >= u'a' && code <= u'f')
        return code - u'a' + 10;
    throw ECustomException(QStringLiteral("Conversion error hex to string"));
}

QByteArray HexToBytes(QStringView text)
{
    if (text.size() % 2 != 0)
        throw ECustomException(QStringLiteral("Conversion error hex to string"));
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2)
        bytes.append(char((HexDigitValue(text.at(i)) << 4) | HexDigitValue(text.at(i + 1))));
    return bytes;
}

bool IsBlobLiteral(const QString &text)
{
    return text.size() >= 3 && (text.at(0) == u'x' || text.at(0) == u'X') && text.at(1) == u'\'' &&
           text.back() == u'\'';
}

QByteArray SQLLiteralToBytes(const QString &text)
{
    if (IsBlobLiteral(text))
        return HexToBytes(QStringView(text).mid(2, text.size() - 3));
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'')
        return text.mid(1, text.size() - 2).toUtf8();
    return text.toUtf8();
}

QString BytesToSQLLiteral(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("''");
    return QStringLiteral("x'") + QString::fromLatin1(bytes.toHex().toUpper()) + u'\'';
}

} // namespace

void TAttachStmt::SetEncryptionKey(const QString &literalText)
{
    FEncryptionKey = SQLLiteralToBytes(literalText);
}

QString TAttachStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ATTACH "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("DATABASE "));
    builder.Append(FFileName);
    builder.AppendKeyword(QStringLiteral(" AS "));
    builder.AppendIdentifier(FDatabaseName);
    if (!FEncryptionKey.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" KEY "));
        builder.Append(BytesToSQLLiteral(FEncryptionKey));
    }
    return builder.ToString();
}

QString TDetachStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("DETACH "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("DATABASE "));
    builder.AppendIdentifier(FDatabaseName);
    return builder.ToString();
}

} // namespace Tallowin
