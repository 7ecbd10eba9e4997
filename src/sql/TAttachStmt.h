// Node classes of ATTACH (with an encryption key) and DETACH.
#pragma once

#include "sql/TSQLBase.h"

#include <QByteArray>

namespace Tallowin {

/// ATTACH [DATABASE] file AS name [KEY x'...']. The file name is the SQL expression as written,
/// normally a quoted literal. The key bytes are written as an upper-case hex blob literal.
class TAttachStmt : public TSQLStmt
{
public:
    TAttachStmt() : TSQLStmt(TSQLCommand::scAttach) {}

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    /// DATABASE written.
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }
    const QByteArray &EncryptionKey() const { return FEncryptionKey; }
    void SetEncryptionKeyBytes(const QByteArray &value) { FEncryptionKey = value; }
    /// Stores the key given as SQL text: the bytes of a blob literal, the UTF-8 bytes of the inner
    /// text of an apostrophe-quoted text, or the UTF-8 bytes of any other text. Throws
    /// ECustomException ("Conversion error hex to string") for a blob literal with bad hex digits.
    void SetEncryptionKey(const QString &literalText);
    /// Whether KEY was written with a literal, also an empty one: KEY '' attaches a file without
    /// encryption, where no KEY at all takes the main database's key.
    bool HasKeyLiteral() const { return FHasKeyLiteral; }
    /// The key written as another expression (a parameter, a function call), as written; its bytes
    /// are known only when the statement runs, so EncryptionKey stays empty.
    const QString &KeyExpression() const { return FKeyExpression; }
    void SetKeyExpression(const QString &value) { FKeyExpression = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FFileName;
    bool FFullForm = false;
    QByteArray FEncryptionKey;
    bool FHasKeyLiteral = false;
    QString FKeyExpression;
};

/// DETACH [DATABASE] name, or DETACH [DATABASE] expression.
class TDetachStmt : public TSQLStmt
{
public:
    TDetachStmt() : TSQLStmt(TSQLCommand::scDetach) {}

    /// The schema when it was written as a bare name; empty when written as another expression.
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    /// The schema written as another expression, as written; the engine evaluates it when the
    /// statement runs.
    const QString &DatabaseExpression() const { return FDatabaseExpression; }
    void SetDatabaseExpression(const QString &value) { FDatabaseExpression = value; }
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FDatabaseExpression;
    bool FFullForm = false;
};

} // namespace Tallowin
