// The base of every data migration service (what moves schema objects and rows from a source to
// a destination), its options, the bookkeeping of objects skipped after errors, and the registry
// of service classes looked up by their source and destination classes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDataMigrationService;

/// One log line of a run.
using TMigrationLogEvent = std::function<void(TDataMigrationService *sender, const QString &msg)>;
/// Overall progress: position out of max.
using TMigrationProgressEvent = std::function<void(TDataMigrationService *sender, int position, int max)>;
/// Rows of one table copied so far, out of total.
using TTableProgressEvent =
    std::function<void(TDataMigrationService *sender, const QString &tableName, qint64 records, qint64 total)>;
using TTransferCompleteEvent = std::function<void(TDataMigrationService *sender)>;
using TTransferErrorEvent = std::function<void(TDataMigrationService *sender, const QString &error)>;
/// Sets aborted to true to stop the run.
using TCheckAbortEvent = std::function<void(TDataMigrationService *sender, bool &aborted)>;

/// The options every service has. Made through its class's invokable constructor, so a service
/// creates the options of its own class. Owned by its service; main thread.
class TDataMigrationOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ContinueOnError READ ContinueOnError WRITE SetContinueOnError)

public:
    Q_INVOKABLE explicit TDataMigrationOptions(QObject *parent = nullptr) : QObject(parent) {}

    /// An error in one object skips it and the run goes on; otherwise the first error ends it.
    bool ContinueOnError() const { return FContinueOnError; }
    void SetContinueOnError(bool value) { FContinueOnError = value; }

private:
    bool FContinueOnError = false;
};

/// The base of the services. Source and destination are not owned; the options are. Runs on the
/// calling (main) thread; the window stays responsive only through what the handlers do.
///
/// Life: create, set source and destination, InitGlobalOptions, adjust options,
/// InitDetailOptions, adjust the object list, assign handlers, Execute once, free.
class TDataMigrationService : public QObject
{
    Q_OBJECT

public:
    explicit TDataMigrationService(QObject *parent = nullptr);
    ~TDataMigrationService() override;

    /// The options class; its invokable constructor made Options.
    virtual const QMetaObject *GetOptionsClass() const;
    /// The class the source must be (or descend from); null: none fits.
    virtual const QMetaObject *SourceClass() const { return nullptr; }
    virtual const QMetaObject *DestClass() const { return nullptr; }

    QObject *Source() const { return FSource; }
    /// Refused (logged assertion, source kept) when the value is not of SourceClass.
    void SetSource(QObject *value);
    QObject *Dest() const { return FDest; }
    /// Refused (logged assertion, destination kept) when the value is not of DestClass.
    void SetDest(QObject *value);
    TDataMigrationOptions *Options() const { return FOptions.get(); }
    /// Set by the abort check of the current run.
    bool Aborted() const { return FAborted; }
    void SetAborted(bool value) { FAborted = value; }

    /// Called before the work on one object.
    virtual void BeginObject() {}
    /// Called after the work on one object, failed or not.
    virtual void EndObject(bool failed) { Q_UNUSED(failed) }
    /// Resets the run-wide options to their defaults.
    virtual void InitGlobalOptions() {}
    /// Builds the per-object options from the source.
    virtual void InitDetailOptions() {}
    /// Runs the transfer.
    virtual void Execute() {}

    // --- skip bookkeeping ---
    /// count flags, all false; names cleared.
    void ResetSkipped(int count);
    /// Flags the index when in range; adds the name unless present.
    void MarkSkipped(int index, const QString &name);
    /// False for an index out of range.
    bool IsSkipped(int index) const;
    /// The number of skipped names.
    int SkippedCount() const { return static_cast<int>(FSkippedNames.size()); }
    /// The names in failure order, joined by ", ".
    QString SkippedNamesText() const;
    const QStringList &SkippedNames() const { return FSkippedNames; }
    /// With ContinueOnError: marks the object, logs "Skipped <name>: <message>" and answers true
    /// (the caller goes on); otherwise false (the caller raises the error again).
    bool HandleObjectError(int index, const QString &name, const QString &message);
    /// An empty line and "<n> object(s) skipped after errors: <names>" when any were skipped.
    void LogSkippedSummary();

    // --- events (none by default) ---
    TMigrationLogEvent OnLog;
    TMigrationProgressEvent OnProgress;
    TTableProgressEvent OnTableProgress;
    TTransferCompleteEvent OnTransferComplete;
    TTransferErrorEvent OnTransferError;
    TCheckAbortEvent OnCheckAbort;

    void DoLog(const QString &msg);
    void DoProgress(int position, int max);
    void DoTableProgress(const QString &tableName, qint64 records, qint64 total);
    void DoTransferComplete();
    void DoTransferError(const QString &message);
    void DoCheckAbort(bool &aborted);

protected:
    /// Makes Options from GetOptionsClass; descendants with options of their own call it in their
    /// constructor (a base constructor cannot ask the descendant's class).
    void CreateOptions();
    /// Runs the abort check into Aborted and answers it.
    bool CheckAborted();

private:
    QObject *FSource = nullptr;
    QObject *FDest = nullptr;
    // Owned.
    std::unique_ptr<TDataMigrationOptions> FOptions;
    std::vector<bool> FSkipFlags;
    QStringList FSkippedNames;
    bool FAborted = false;
};

/// A registered service class: its meta-object, its virtual constructor, and the source and
/// destination classes its instances take (null: none fits).
struct TDataMigrationServiceClass
{
    const QMetaObject *ServiceClass = nullptr;
    std::function<std::unique_ptr<TDataMigrationService>()> Create;
    const QMetaObject *SourceClass = nullptr;
    const QMetaObject *DestClass = nullptr;

    /// The entry of T, default-constructible from no arguments.
    template <class T> static TDataMigrationServiceClass Of()
    {
        TDataMigrationServiceClass entry;
        entry.ServiceClass = &T::staticMetaObject;
        entry.Create = [] { return std::unique_ptr<TDataMigrationService>(std::make_unique<T>()); };
        const T probe;
        entry.SourceClass = probe.SourceClass();
        entry.DestClass = probe.DestClass();
        return entry;
    }
};

/// The steps from cls up to ancestor (0 for the class itself); -1 when cls does not descend from
/// it or either is null.
int ClassDistance(const QMetaObject *cls, const QMetaObject *ancestor);

/// The result of a lookup: the service class (null when none fits) and the fit's cost (-1).
struct TDataMigrationServiceFit
{
    const TDataMigrationServiceClass *Service = nullptr;
    int Distance = -1;
};

/// Service classes in registration order. The process-wide one is filled once by main; tests
/// make their own. Main thread.
class TDataMigrationRegistry
{
public:
    /// A class already present is ignored; another class fitting the same pair at cost 0 raises
    /// "Data migration Service already registered".
    void Register(const TDataMigrationServiceClass &service);
    /// The first class of the smallest cost whose source and destination classes the given ones
    /// are or descend from.
    TDataMigrationServiceFit Find(const QMetaObject *sourceClass, const QMetaObject *destClass) const;
    int Count() const { return static_cast<int>(FServices.size()); }
    const TDataMigrationServiceClass &Item(int index) const { return *FServices.at(index); }

    static TDataMigrationRegistry &Instance();

private:
    // Owned; stable addresses for the fits handed out.
    std::vector<std::unique_ptr<TDataMigrationServiceClass>> FServices;
};

void RegisterDataMigrationService(const TDataMigrationServiceClass &service);
TDataMigrationServiceFit FindDataMigrationService(const QMetaObject *sourceClass, const QMetaObject *destClass);

} // namespace Tallowin
