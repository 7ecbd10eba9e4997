// The Data tab's view model: the rows of the table or view selected in the schema tree, read
// through a keyset-paged table dataset and kept current while the database changes.
#pragma once

#include "datasets/TDLQuery.h"
#include "datasets/TDLTable.h"
#include "foundation/TEvent.h"
#include "schema/TDLSQLiteMetadata.h"
#include "ui/TViewModel.h"
#include "values/TSQLiteStorageSettings.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tallowin {

class IAsync;
class TDLSQLiteDatabase;

/// The Data tab's table dataset: a TDLTable whose field definitions can be re-read from the
/// table while it is closed, so the tab can build its own fields over them. Owned by its view
/// model; main thread.
class TTallowinDataTable : public TDLTable
{
    Q_OBJECT
public:
    explicit TTallowinDataTable(QObject *parent = nullptr) : TDLTable(parent) {}

    /// Forgets the field definitions and reads them again from the table (dataset closed).
    void UpdateFieldDefs();
};

/// The SQL tab's query dataset: a TDLQuery whose field definitions can be read from its statement
/// while it is closed, so the tab can put the record-number column before the result's columns.
/// Owned by its view model; main thread.
class TTallowinSQLQuery : public TDLQuery
{
    Q_OBJECT
public:
    explicit TTallowinSQLQuery(QObject *parent = nullptr) : TDLQuery(parent) {}

    /// Forgets the field definitions and reads them again from the statement (dataset closed).
    void UpdateFieldDefs();
};

/// Owns the Data tab's dataset and decides when to read its rows again: when another object is
/// selected, when a setting that changes how values read moves, and when a 100 ms poll sees the
/// database's schema version, data version or change count move (never while a grid cell is
/// being typed in, and only while the main window is the active form). Every reload runs on the
/// main thread through the view model's deferred calls. Owned by the main view model's tab list;
/// main thread only.
///
/// Invariants:
///  1. FRefreshPending is true from a reload request until the reload starts its work.
///  2. FRefreshing is true exactly while DoRefresh reloads; a request meanwhile is retried later.
///  3. The baseline (FLastSchemaVersion, FLastDataVersion, FLastChanges) is what the database said
///     when the rows were last read (or the object was last selected).
class TTallowinDataViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TDLTable *DataSet READ DataSet)
    Q_PROPERTY(QObject *CurrentObject READ CurrentObject WRITE SetCurrentObject)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(int MaxBlobSize READ MaxBlobSize WRITE SetMaxBlobSize)
    Q_PROPERTY(bool ShowRecordNumbers READ ShowRecordNumbers WRITE SetShowRecordNumbers)
    Q_PROPERTY(Tallowin::TNotifyEvent OnBeforeRefresh READ OnBeforeRefresh WRITE SetOnBeforeRefresh)
    Q_PROPERTY(Tallowin::TNotifyEvent OnAfterRefresh READ OnAfterRefresh WRITE SetOnAfterRefresh)
    Q_PROPERTY(bool ShowRecordCount READ ShowRecordCount WRITE SetShowRecordCount)
    Q_PROPERTY(Tallowin::StorageTypes::TNumTimeType NumTimeType READ NumTimeType WRITE SetNumTimeType)
    Q_PROPERTY(QString BooleanValues READ BooleanValues WRITE SetBooleanValues)

public:
    /// What the view model asks of the window framework: whether the main window is the active
    /// form, and whether a grid cell editor has the focus. The tab's views install the real ones;
    /// without them the main window counts as active and no editor as open.
    struct TEnvironment
    {
        std::function<bool()> MainFormActive;
        std::function<bool()> CellEditorActive;
    };

    Q_INVOKABLE explicit TTallowinDataViewModel(QObject *parent = nullptr);
    ~TTallowinDataViewModel() override;

    TDLTable *DataSet() const { return FDataSet.get(); }
    QObject *CurrentObject() const { return FCurrentObject.data(); }
    /// Loads the object's rows (deferred) and records the database's baseline.
    void SetCurrentObject(QObject *value);
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool value);
    int MaxBlobSize() const { return FMaxBlobSize; }
    void SetMaxBlobSize(int value);
    bool ShowRecordNumbers() const { return FShowRecordNumbers; }
    void SetShowRecordNumbers(bool value);
    const TNotifyEvent &OnBeforeRefresh() const { return FOnBeforeRefresh; }
    void SetOnBeforeRefresh(const TNotifyEvent &value) { FOnBeforeRefresh = value; }
    const TNotifyEvent &OnAfterRefresh() const { return FOnAfterRefresh; }
    void SetOnAfterRefresh(const TNotifyEvent &value) { FOnAfterRefresh = value; }
    bool ShowRecordCount() const { return FDataSet->RecordCounting(); }
    void SetShowRecordCount(bool value) { FDataSet->SetRecordCounting(value); }
    StorageTypes::TNumTimeType NumTimeType() const { return FNumTimeType; }
    void SetNumTimeType(StorageTypes::TNumTimeType value);
    const QString &BooleanValues() const { return FBooleanValues; }
    void SetBooleanValues(const QString &value);

    /// The type mappings changed: the rows are read again with new fields.
    Q_INVOKABLE void TypeMappingsChanged(QObject *sender);
    /// A schema model changed: checks the shown database for changes when automatic refresh is on.
    void MetadataChange(QObject *sender);
    /// Reloads at once (the view's Refresh button); a failure goes to the application's handler.
    Q_INVOKABLE void Refresh(QObject *sender);

    /// A reload has been requested and has not run yet.
    bool RefreshPending() const { return FRefreshPending; }
    /// Reloads finished so far (for tests and the view).
    int RefreshCount() const { return FRefreshCount; }

    /// The environment questions of every Data tab view model.
    static void SetEnvironment(TEnvironment environment);

protected:
    void LoadCurrentObject();
    void ApplyColumnLayout();
    void DoRefresh();
    void RequestRefresh();
    void RetryRefreshLater();
    void CheckForChanges();

private:
    void RunRefresh(bool reportFailure);
    bool OpenAndBrowsing() const;
    bool AutoRefreshData() const;
    void ValueSettingChanged(const char *propertyName);
    QString AliasName() const;
    /// The shown table's key columns (";"-separated): its row-id alias, else its primary key.
    QString KeyFieldNames() const;

    // The table dataset, owned.
    std::unique_ptr<TTallowinDataTable> FDataSet;
    QPointer<QObject> FCurrentObject;
    bool FShowImages = false;
    bool FRefreshPending = false;
    bool FRefreshing = false;
    TNotifyEvent FOnBeforeRefresh;
    TNotifyEvent FOnAfterRefresh;
    bool FShowRecordNumbers = false;
    QString FLastSchemaVersion;
    QString FLastDataVersion;
    qint64 FLastChanges = 0;
    int FMaxBlobSize = 0;
    StorageTypes::TNumTimeType FNumTimeType = StorageTypes::TNumTimeType::ntJulianDay;
    QString FBooleanValues;
    bool FTypeMappingsChanged = false;
    std::shared_ptr<IAsync> FAsync;
    bool FShowRecordNumbersChanged = false;
    // The next deferred reload was asked for by the user (a new object): its failure is shown.
    bool FReportNextFailure = false;
    // The schema model of the shown object; the dataset's database is its connection.
    QPointer<TDLSQLiteMetadata> FMetadata;
    int FRefreshCount = 0;
};

/// Recreates the table dataset's fields: in the order of columns (when it names only existing
/// columns; the record-number column may be among them), else the record-number column first
/// when showRecordNumbers, then every column; key columns (";"-separated) missing from the order
/// are added hidden. Floating-point fields take the display format of the column's scale. Opens
/// the dataset (with default fields when the built ones cannot open) and goes to the first row.
/// Errors while re-reading the definitions reach the caller.
void RebuildDataSetFields(TTallowinDataTable &dataSet, const QStringList &columns, const QString &keyFields,
                          bool showRecordNumbers);

/// Recreates the query's fields: the record-number column first when showRecordNumbers, then
/// every column of the result under the dataset's own names. Opens the query and goes to the
/// first row. Errors reach the caller with the query closed.
void RebuildDataSetFields(TTallowinSQLQuery &dataSet, bool showRecordNumbers);

} // namespace Tallowin
