/*
 * Holds the state that migration services share, and finds the service class that fits a source
 * and destination pair. A service checks the class of each endpoint before storing it, passes its
 * events to optional handlers, and records failed objects so that a run can go on and list them at
 * the end. The registry measures how far the given classes lie below the registered ones and
 * answers the closest entry; registration uses the same search to refuse a second exact match.
 * ResetSkipped has to run with the object count before failures are recorded, because indexes
 * outside that count get no flag.
 */
#include "transfer/TDataMigrationService.h"

#include "foundation/ECustomException.h"
#include "foundation/TallowinAssert.h"

namespace Tallowin {

namespace {

// Whether value is an instance of cls or a descendant; null classes fit nothing.
bool IsInstanceOf(const QObject *value, const QMetaObject *cls)
{
    return value != nullptr && cls != nullptr && value->metaObject()->inherits(cls);
}

} // namespace

TDataMigrationService::TDataMigrationService(QObject *parent) : QObject(parent)
{
    // While this constructor runs, the virtual call inside reaches this class's own
    // GetOptionsClass, so base options are made first; a descendant's later call replaces them.
    CreateOptions();
}

TDataMigrationService::~TDataMigrationService() = default;

const QMetaObject *TDataMigrationService::GetOptionsClass() const
{
    return &TDataMigrationOptions::staticMetaObject;
}

void TDataMigrationService::CreateOptions()
{
    const QMetaObject *optionsClass = GetOptionsClass();
    std::unique_ptr<QObject> created(optionsClass->newInstance());
    auto *options = qobject_cast<TDataMigrationOptions *>(created.get());
    TALLOWIN_ASSERT(options != nullptr, return );
    // Ownership moves only after the cast succeeded. Until here the QObject pointer deletes an
    // object of the wrong class on return; without the release both pointers would delete the same
    // options.
    created.release();
    FOptions.reset(options);
}

void TDataMigrationService::SetSource(QObject *value)
{
    TALLOWIN_ASSERT(IsInstanceOf(value, SourceClass()), return );
    FSource = value;
}

void TDataMigrationService::SetDest(QObject *value)
{
    TALLOWIN_ASSERT(IsInstanceOf(value, DestClass()), return );
    FDest = value;
}

bool TDataMigrationService::CheckAborted()
{
    // The handler starts from the current flag, so without a handler an abort set through
    // SetAborted stays in force.
    bool aborted = FAborted;
    DoCheckAbort(aborted);
    FAborted = aborted;
    return FAborted;
}

// --- skip bookkeeping ---

void TDataMigrationService::ResetSkipped(int count)
{
    FSkipFlags.assign(static_cast<size_t>(qMax(0, count)), false);
    FSkippedNames.clear();
}

void TDataMigrationService::MarkSkipped(int index, const QString &name)
{
    // Index and name are recorded independently: an index out of range still adds its name, and
    // two objects of the same name get a flag each but count once in SkippedCount.
    if (index >= 0 && index < static_cast<int>(FSkipFlags.size()))
        FSkipFlags[static_cast<size_t>(index)] = true;
    if (!FSkippedNames.contains(name))
        FSkippedNames.append(name);
}

bool TDataMigrationService::IsSkipped(int index) const
{
    return index >= 0 && index < static_cast<int>(FSkipFlags.size()) && FSkipFlags[static_cast<size_t>(index)];
}

QString TDataMigrationService::SkippedNamesText() const
{
    return FSkippedNames.join(QLatin1String(", "));
}

bool TDataMigrationService::HandleObjectError(int index, const QString &name, const QString &message)
{
    if (!FOptions || !FOptions->ContinueOnError())
        return false;
    MarkSkipped(index, name);
    DoLog(QStringLiteral("Skipped") + QLatin1Char(' ') + name + QStringLiteral(": ") + message);
    return true;
}

void TDataMigrationService::LogSkippedSummary()
{
    if (SkippedCount() == 0)
        return;
    DoLog(QString());
    // Both strings go in through one arg call, so a "%1" inside an object name is not taken for a
    // placeholder.
    DoLog(QStringLiteral("%1 %2: %3")
              .arg(SkippedCount())
              .arg(QStringLiteral("object(s) skipped after errors"), SkippedNamesText()));
}

// --- events ---

void TDataMigrationService::DoLog(const QString &msg)
{
    if (OnLog)
        OnLog(this, msg);
}

void TDataMigrationService::DoProgress(int position, int max)
{
    if (OnProgress)
        OnProgress(this, position, max);
}

void TDataMigrationService::DoTableProgress(const QString &tableName, qint64 records, qint64 total)
{
    if (OnTableProgress)
        OnTableProgress(this, tableName, records, total);
}

void TDataMigrationService::DoTransferComplete()
{
    if (OnTransferComplete)
        OnTransferComplete(this);
}

void TDataMigrationService::DoTransferError(const QString &message)
{
    if (OnTransferError)
        OnTransferError(this, message);
}

void TDataMigrationService::DoCheckAbort(bool &aborted)
{
    if (OnCheckAbort)
        OnCheckAbort(this, aborted);
}

// --- the registry ---

int ClassDistance(const QMetaObject *cls, const QMetaObject *ancestor)
{
    if (ancestor == nullptr)
        return -1;
    int distance = 0;
    for (const QMetaObject *current = cls; current != nullptr; current = current->superClass(), ++distance) {
        if (current == ancestor)
            return distance;
    }
    return -1;
}

void TDataMigrationRegistry::Register(const TDataMigrationServiceClass &service)
{
    // This test has to come before Find: a repeated class would otherwise meet its own entry at
    // cost 0 and raise instead of being ignored.
    for (const auto &entry : FServices) {
        if (entry->ServiceClass == service.ServiceClass)
            return;
    }
    const TDataMigrationServiceFit fit = Find(service.SourceClass, service.DestClass);
    if (fit.Service != nullptr && fit.Distance == 0)
        throw ECustomException(QStringLiteral("Data migration Service already registered"));
    FServices.push_back(std::make_unique<TDataMigrationServiceClass>(service));
}

TDataMigrationServiceFit TDataMigrationRegistry::Find(const QMetaObject *sourceClass,
                                                      const QMetaObject *destClass) const
{
    TDataMigrationServiceFit best;
    for (const auto &entry : FServices) {
        const int sourceDistance = ClassDistance(sourceClass, entry->SourceClass);
        const int destDistance = ClassDistance(destClass, entry->DestClass);
        if (sourceDistance < 0 || destDistance < 0)
            continue;
        const int cost = sourceDistance + destDistance;
        // An entry 1 step from the source class and 0 from the destination class costs 1 and beats
        // one at 1 + 1 = 2. The strict comparison leaves the earlier entry in place on a tie.
        if (best.Service == nullptr || cost < best.Distance) {
            best.Service = entry.get();
            best.Distance = cost;
        }
    }
    return best;
}

TDataMigrationRegistry &TDataMigrationRegistry::Instance()
{
    static TDataMigrationRegistry registry;
    return registry;
}

void RegisterDataMigrationService(const TDataMigrationServiceClass &service)
{
    TDataMigrationRegistry::Instance().Register(service);
}

TDataMigrationServiceFit FindDataMigrationService(const QMetaObject *sourceClass, const QMetaObject *destClass)
{
    return TDataMigrationRegistry::Instance().Find(sourceClass, destClass);
}

} // namespace Tallowin
