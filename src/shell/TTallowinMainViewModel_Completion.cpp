// The name lists of the SQL editor's completion (their sources: schema/CompletionNames.h) and
// the wiring of the shared completion.
#include "schema/CompletionNames.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/ICompletionProposalWindow.h"
#include "ui/TPropertyBinding.h"

namespace Tallowin {

namespace {

// The settings the shared completion follows, with its property for each.
const char *const CompletionSettings[][2] = {
    {"CodeCompletionEnabled", "Enabled"},
    {"CodeCompletionAutoInvoke", "AutoInvoke"},
    {"CodeCompletionDelay", "TimerInterval"},
};

} // namespace

// Every name callback below goes through this check. It returns null when there is no current
// metadata, when the metadata has no database, or when that database is not connected, so no name
// source is asked to read from a closed connection.
TDLSQLiteMetadata *TTallowinMainViewModel::CompletionMetadata() const
{
    TDLSQLiteMetadata *metadata = CurrentMetadata();
    return metadata && metadata->Database() && metadata->Database()->Connected() ? metadata : nullptr;
}

// With no connected database the list is handed back exactly as the proposal passed it in. The
// other callbacks of this group do the same, so completion goes on without these names and no
// error is raised.
void TTallowinMainViewModel::CompletionGetDatabases(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionDatabaseNames(*metadata, values);
}

void TTallowinMainViewModel::CompletionGetSavepoints(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionSavepointNames(*metadata, values);
}

void TTallowinMainViewModel::CompletionGetCollations(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionCollationNames(*metadata, values);
}

void TTallowinMainViewModel::CompletionGetFunctions(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionFunctionNames(*metadata, values);
}

void TTallowinMainViewModel::CompletionGetPragmas(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionPragmaNames(*metadata, values);
}

void TTallowinMainViewModel::CompletionGetTableNames(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionObjectNames(*metadata, TCompletionObjectKind::Table, values);
}

void TTallowinMainViewModel::CompletionGetViewNames(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionObjectNames(*metadata, TCompletionObjectKind::View, values);
}

void TTallowinMainViewModel::CompletionGetIndexNames(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionObjectNames(*metadata, TCompletionObjectKind::Index, values);
}

void TTallowinMainViewModel::CompletionGetTriggerNames(QObject *, QStringList &values)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionObjectNames(*metadata, TCompletionObjectKind::Trigger, values);
}

// The table name is passed on just as the proposal supplies it. This is the one callback with an
// extra argument, which is why it has its own event type when it is wired and cleared.
void TTallowinMainViewModel::CompletionGetFieldNames(QObject *, const QString &tableName, QStringList &fieldNames)
{
    if (TDLSQLiteMetadata *metadata = CompletionMetadata())
        CompletionFieldNames(*metadata, tableName, fieldNames);
}

// Binds the shared proposal to this model. The events are set by property name, so each string
// must match a property of the proposal exactly: the compiler cannot check them, and Qt's
// setProperty takes an unknown name as a new dynamic property. Because the events call back into
// this model, ClearCompletionCallbacks has to undo the wiring before the model goes away.
void TTallowinMainViewModel::WireCompletionCallbacks()
{
    QObject *proposal = SharedCompletionProposal();
    if (!proposal)
        return;
    // Wraps a handler as an event bound to this model and then as a QVariant, the form setProperty
    // takes. It fits only the two-argument handlers, so OnGetFieldNames is built separately below.
    const auto names = [this](void (TTallowinMainViewModel::*handler)(QObject *, QStringList &)) {
        return QVariant::fromValue(TStringsEvent::FromMethod(this, handler));
    };
    using M = TTallowinMainViewModel;
    proposal->setProperty("OnGetDatabases", names(&M::CompletionGetDatabases));
    proposal->setProperty("OnGetSavepoints", names(&M::CompletionGetSavepoints));
    proposal->setProperty("OnGetCollations", names(&M::CompletionGetCollations));
    proposal->setProperty("OnGetFunctions", names(&M::CompletionGetFunctions));
    proposal->setProperty("OnGetPragmas", names(&M::CompletionGetPragmas));
    proposal->setProperty("OnGetTableNames", names(&M::CompletionGetTableNames));
    proposal->setProperty("OnGetViewNames", names(&M::CompletionGetViewNames));
    proposal->setProperty("OnGetFieldNames",
                          QVariant::fromValue(TGetFieldNamesEvent::FromMethod(this, &M::CompletionGetFieldNames)));
    proposal->setProperty("OnGetIndexNames", names(&M::CompletionGetIndexNames));
    proposal->setProperty("OnGetTriggerNames", names(&M::CompletionGetTriggerNames));
    // Each pair names a setting and the proposal property bound to it; CodeCompletionDelay, for
    // example, is bound to TimerInterval. Without a settings object the callbacks are still wired
    // and the proposal keeps its own values.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        for (const auto &pair : CompletionSettings)
            PropertyBinder().Add(settings, QLatin1String(pair[0]), proposal, QLatin1String(pair[1]));
    }
}

// The counterpart of WireCompletionCallbacks. An event added there must be added here too, or the
// shared proposal would keep calling a model that has let go of it.
void TTallowinMainViewModel::ClearCompletionCallbacks()
{
    QObject *proposal = SharedCompletionProposal();
    if (!proposal)
        return;
    // Empty events replace the bound ones. The list covers the events that share one type;
    // assigning that type to OnGetFieldNames would not fit, so it follows on its own.
    for (const char *name : {"OnGetDatabases", "OnGetSavepoints", "OnGetCollations", "OnGetFunctions", "OnGetPragmas",
                             "OnGetTableNames", "OnGetViewNames", "OnGetIndexNames", "OnGetTriggerNames"})
        proposal->setProperty(name, QVariant::fromValue(TStringsEvent()));
    proposal->setProperty("OnGetFieldNames", QVariant::fromValue(TGetFieldNamesEvent()));
    // The bindings are removed with the same four arguments they were added with, taken from the
    // same table, so the two loops cannot drift apart.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        for (const auto &pair : CompletionSettings)
            PropertyBinder().Remove(settings, QLatin1String(pair[0]), proposal, QLatin1String(pair[1]));
    }
}

} // namespace Tallowin
