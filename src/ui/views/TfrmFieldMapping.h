// The field mapping dialog of a paste: which pasted field fills which field of the grid's
// dataset, offered as the IMapFields service.
#pragma once

#include "ui/IMapFields.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TViewForm.h"

#include <QStringList>

#include <memory>

namespace Tallowin {

class TDLMemDataSet;
class TDataSource;
class TQeltButton;
class TQeltLabel;
class TQeltPanel;

/// The mapping grid: the first column ("Source Field") a fixed-list combo box of 20 rows over the
/// pick list, every other column read-only. A QWidget owned by its parent; main thread.
class TQeltMappingsGrid : public TQeltDBGrid
{
    Q_OBJECT

public:
    explicit TQeltMappingsGrid(QWidget *parent = nullptr);

    QStringList &PickList() { return FPickList; }

protected:
    void InitColumn(int column) override;

private:
    QStringList FPickList;
};

/// "Field Mapping": one row per writable destination field with the source field chosen for it.
/// Owned by whoever shows it; main thread.
class TfrmFieldMapping : public TViewForm
{
    Q_OBJECT

public:
    explicit TfrmFieldMapping(QWidget *parent = nullptr);
    ~TfrmFieldMapping() override;

    void SetDataSets(TDataSet *source, TDataSet *dest);
    void SetDescription(const QString &text);
    QString Description() const;
    const QStringList &SourceFields() const { return FSourceFields; }
    const QStringList &DestFields() const { return FDestFields; }

    TDLMemDataSet &Mappings() { return *FMappings; }
    TQeltMappingsGrid *Grid() const { return FGrid; }
    TQeltButton *AutoButton() const { return FAutoButton; }
    TQeltButton *ClearAllButton() const { return FClearAllButton; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }

    /// Fills the pick list and the rows, then runs Auto (what showing the form does).
    void Prepare();
    void Auto();
    void ClearAll();
    void Collect();
    void ArrangeControls();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Runs change on every row, keeping the current row, then collects.
    void ForEachRow(const std::function<void()> &change);

    TDataSet *FSource = nullptr; // not owned
    TDataSet *FDest = nullptr;   // not owned
    QStringList FSourceFields;
    QStringList FDestFields;
    std::unique_ptr<TDLMemDataSet> FMappings;
    std::unique_ptr<TDataSource> FMappingsSource;
    TQeltLabel *FDescription = nullptr;
    TQeltMappingsGrid *FGrid = nullptr;
    TQeltPanel *FBottomPanel = nullptr;
    TQeltButton *FAutoButton = nullptr;
    TQeltButton *FClearAllButton = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    bool FPrepared = false;
};

/// IMapFields through a TfrmFieldMapping made for each call. No state; main thread.
class TMapFieldsVcl : public IMapFields
{
public:
    bool DataMapFields(TDataSet *sourceDataSet, TDataSet *destDataSet, QStringList &sourceFields,
                       QStringList &destFields, const QString &prompt) override;
};

/// Registers the factory of TMapFieldsVcl with the service registry (once, at start-up).
void RegisterMapFieldsService();

} // namespace Tallowin
