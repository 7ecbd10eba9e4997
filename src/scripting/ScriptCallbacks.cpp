/*
 * Each function wraps its question in a fresh request object and hands it to DoCallback; an answer
 * is read from that object once the call returns, so a handler must set it before then.
 */
#include "scripting/ScriptCallbacks.h"

#include "scripting/TScriptEngine.h"

#include <memory>

namespace Tallowin {

TDLSQLiteDatabase *RequestDatabase(TScriptEngine &engine, const QString &alias)
{
    auto request = std::make_shared<TGetDatabaseItem>();
    request->SetAlias(alias);
    engine.DoCallback(request);
    return request->GetDatabase();
}

TDLSQLiteDatabase *RequestCurrentDatabase(TScriptEngine &engine)
{
    auto request = std::make_shared<TGetCurrentDatabaseItem>();
    engine.DoCallback(request);
    return request->GetDatabase();
}

TDataSet *RequestCurrentDataSet(TScriptEngine &engine)
{
    auto request = std::make_shared<TGetCurrentDataSetItem>();
    engine.DoCallback(request);
    return request->GetDataSet();
}

void RequestDisplayData(TScriptEngine &engine, TDataSet *dataSet)
{
    // The request holds a bare pointer, so dataSet must stay alive throughout the call.
    auto request = std::make_shared<TDisplayDataItem>();
    request->SetDataSet(dataSet);
    engine.DoCallback(request);
}

} // namespace Tallowin
