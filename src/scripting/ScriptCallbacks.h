// The requests through which a script asks the host for the user's open databases and the
// selected object's data, or to show a dataset, and the four operations that send them.
//
// What the host (the handler of OnCallback) does with each kind:
//  - IGetDatabaseItem: SetDatabase to the connection of the open database whose alias equals
//    GetAlias without regard to case, or to null when no open database has that alias.
//  - IGetCurrentDatabaseItem: SetDatabase to the connection of the current database of the
//    open-database list, or to null.
//  - IGetCurrentDataSetItem: SetDataSet to a dataset opened on the schema object selected in the
//    schema tree, or to null when no object is selected.
//  - IDisplayDataItem: shows GetDataSet (which may be null) to the user; nothing is answered.
// A kind the handler does not know stays unanswered. What a request carries is never owned by
// it: a database or dataset the host answers belongs to the host, a dataset sent for display
// belongs to the script.
#pragma once

#include "scripting/IScriptEngine.h"

#include <QString>

namespace Tallowin {

class TDataSet;
class TDLSQLiteDatabase;
class TScriptEngine;

/// Asks for the open database of an alias.
class IGetDatabaseItem : public IScriptHostRequest
{
public:
    static constexpr char Identifier[] = "{097B6268-49FF-4613-90D8-B1FCA33F9F55}";

    virtual QString GetAlias() const = 0;
    virtual TDLSQLiteDatabase *GetDatabase() const = 0;
    virtual void SetAlias(const QString &value) = 0;
    virtual void SetDatabase(TDLSQLiteDatabase *value) = 0;
};

/// Asks for the current database of the open-database list.
class IGetCurrentDatabaseItem : public IScriptHostRequest
{
public:
    static constexpr char Identifier[] = "{2FA6F50F-817F-4F2A-9487-74A280D53443}";

    virtual TDLSQLiteDatabase *GetDatabase() const = 0;
    virtual void SetDatabase(TDLSQLiteDatabase *value) = 0;
};

/// Asks for a dataset on the schema object selected in the schema tree.
class IGetCurrentDataSetItem : public IScriptHostRequest
{
public:
    static constexpr char Identifier[] = "{C623D6E6-1897-4DA4-BC2F-595906FCDDA3}";

    virtual TDataSet *GetDataSet() const = 0;
    virtual void SetDataSet(TDataSet *value) = 0;
};

/// Asks the host to show a dataset.
class IDisplayDataItem : public IScriptHostRequest
{
public:
    static constexpr char Identifier[] = "{36587295-D412-46CA-98ED-D90B32BC75A0}";

    virtual TDataSet *GetDataSet() const = 0;
    virtual void SetDataSet(TDataSet *value) = 0;
};

/// The answer part of a database request: Database out (not owned).
template <class TInterface> class TDatabaseRequestItem : public TInterface
{
public:
    TDLSQLiteDatabase *GetDatabase() const override { return FDatabase; }
    void SetDatabase(TDLSQLiteDatabase *value) override { FDatabase = value; }

private:
    TDLSQLiteDatabase *FDatabase = nullptr;
};

/// The dataset of a dataset request, in or out by kind (not owned).
template <class TInterface> class TDataSetRequestItem final : public TInterface
{
public:
    TDataSet *GetDataSet() const override { return FDataSet; }
    void SetDataSet(TDataSet *value) override { FDataSet = value; }

private:
    TDataSet *FDataSet = nullptr;
};

// The request objects, each held by std::shared_ptr for one request.

/// Alias in, Database out.
class TGetDatabaseItem final : public TDatabaseRequestItem<IGetDatabaseItem>
{
public:
    QString GetAlias() const override { return FAlias; }
    void SetAlias(const QString &value) override { FAlias = value; }

private:
    QString FAlias;
};

/// Database out.
using TGetCurrentDatabaseItem = TDatabaseRequestItem<IGetCurrentDatabaseItem>;
/// DataSet out.
using TGetCurrentDataSetItem = TDataSetRequestItem<IGetCurrentDataSetItem>;
/// DataSet in.
using TDisplayDataItem = TDataSetRequestItem<IDisplayDataItem>;

// The requests the script functions of both languages send, on the thread of the run. Without
// a handler, or with one that does not know the kind, the answer is null; an error the handler
// raises passes on to the caller, which turns it into a script error.

/// The host's connection of the open database with that alias, or null.
TDLSQLiteDatabase *RequestDatabase(TScriptEngine &engine, const QString &alias);
/// The host's connection of the current database, or null.
TDLSQLiteDatabase *RequestCurrentDatabase(TScriptEngine &engine);
/// The host's dataset on the selected schema object, or null.
TDataSet *RequestCurrentDataSet(TScriptEngine &engine);
/// Asks the host to show dataSet (may be null).
void RequestDisplayData(TScriptEngine &engine, TDataSet *dataSet);

} // namespace Tallowin
