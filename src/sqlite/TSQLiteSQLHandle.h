// Statement handles: a text of one or more statements walked statement by statement, the
// current one compiled on the connection.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3_stmt;

namespace Tallowin {

class TDLSQLiteDatabase;

/// A handle over a text of one or more statements. Owned by its creator; used on the
/// connection's thread.
class TSQLHandle
{
public:
    virtual ~TSQLHandle() = default;

    /// Every statement has been prepared.
    virtual bool Complete() const = 0;
    /// The statement last prepared (empty past the end).
    virtual QString CurrentStatement() const = 0;
    /// A compiled statement is held.
    virtual bool Prepared() const = 0;
};

/// The SQLite handle: the statements of the text (split with SplitSQLScript) and the compiled
/// current one. Registers itself with its connection on creation and unregisters on
/// destruction; the connection finalizes its statement on disconnect and, when the connection
/// goes first, cuts the handle off (Database() becomes null).
///
/// States: before the first Prepare (current -1) -> prepared (statement compiled) ->
/// stepped or finalized (no statement) -> next Prepare ... -> Complete.
class TSQLiteSQLHandle final : public TSQLHandle
{
public:
    TSQLiteSQLHandle(TDLSQLiteDatabase *database, const QString &sql);
    ~TSQLiteSQLHandle() override;
    TSQLiteSQLHandle(const TSQLiteSQLHandle &) = delete;
    TSQLiteSQLHandle &operator=(const TSQLiteSQLHandle &) = delete;

    bool Complete() const override { return FNext >= FItems.size(); }
    QString CurrentStatement() const override;
    bool Prepared() const override { return FSQLHandle != nullptr; }

    TDLSQLiteDatabase *Database() const { return FDatabase; }
    const QStringList &Items() const { return FItems; }
    int Current() const { return FCurrent; }
    sqlite3_stmt *Handle() const { return FSQLHandle; }
    qint64 LastSteppedRecNo() const { return FLastSteppedRecNo; }
    void SetLastSteppedRecNo(qint64 value) { FLastSteppedRecNo = value; }

    /// sqlite3_reset of the compiled statement (it stays compiled); stepped rows back to 0.
    void Reset();
    /// Finalizes the compiled statement, ignoring errors.
    void Finalize();

private:
    friend class TDLSQLiteDatabase;

    // The connection; null once the connection is destroyed.
    TDLSQLiteDatabase *FDatabase = nullptr;
    QStringList FItems;
    sqlite3_stmt *FSQLHandle = nullptr;
    int FCurrent = -1;
    int FNext = 0;
    qint64 FLastSteppedRecNo = 0;
};

} // namespace Tallowin
