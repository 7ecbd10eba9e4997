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

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FFileName;
    bool FFullForm = false;
    QByteArray FEncryptionKey;
};

/// DETACH [DATABASE] name.
class TDetachStmt : public TSQLStmt
{
public:
    TDetachStmt() : TSQLStmt(TSQLCommand::scDetach) {}

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    bool FFullForm = false;
};

} // namespace Tallowin
