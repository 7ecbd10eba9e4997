// The SQLite highlighter and the process-wide list of the current database's functions.
#pragma once

#include "ui/TQeltSynSQLSyn.h"

#include <QPointer>

namespace Tallowin {

class TQeltSynSQLiteSyn;

/// The function and collation names of the current database. Every change outside an update
/// bracket, and every closed bracket that changed it, is pushed whole to `FunctionNames` of each
/// subscribed highlighter, in subscription order. Main thread.
class TFunctionList : public TStringList
{
    Q_OBJECT
public:
    explicit TFunctionList(QObject *parent = nullptr);

    void AddSubscriber(TQeltSynSQLiteSyn *highlighter);
    /// Removes the first occurrence.
    void RemoveSubscriber(TQeltSynSQLiteSyn *highlighter);
    int SubscriberCount() const { return int(FSubscribers.size()); }

protected:
    void DoChanged() override;

private:
    void PushToSubscribers();

    std::vector<TQeltSynSQLiteSyn *> FSubscribers; // not owned; each removes itself when destroyed
};

/// SQLite's built-in functions and the three built-in collations: the list without a database.
QStringList DefaultSQLiteFunctionNames();

/// The process-wide function list; starts with `DefaultSQLiteFunctionNames`. Whoever owns the
/// current database refills it. Null once the process is shutting down.
TFunctionList *SQLiteFunctionList();

/// The SQL highlighter fixed to the SQLite dialect, following `SQLiteFunctionList` from
/// construction to destruction. Main thread.
class TQeltSynSQLiteSyn : public TQeltSynSQLSyn
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltSynSQLiteSyn(QObject *parent = nullptr);
    ~TQeltSynSQLiteSyn() override;

private:
    QPointer<TFunctionList> FList;
};

} // namespace Tallowin
