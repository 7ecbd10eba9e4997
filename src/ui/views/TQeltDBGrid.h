// The grid of the data and result views: the data grid with the clipboard keys handed to it, the
// copy and paste of rows through the clipboard and the deletion of the selected rows after a
// question.
#pragma once

#include "ui/views/TQeltDBGridDX.h"

#include <QPointer>
#include <QStringList>

namespace Tallowin {

class TDataSet;
class TQeltDBGrid;
class TQeltOperationProgress;

/// Asked which pasted field goes where: (grid, pasted rows, grid's dataset, source names, destination
/// names, prompt). On entry the lists hold every pasted field and every writable field; the handler
/// leaves them equally long, the i-th source going into the i-th destination (an empty source
/// list cancels the paste).
using TMapFieldsEvent = std::function<void(TQeltDBGrid *sender, TDataSet *sourceDataSet, TDataSet *destDataSet,
                                           QStringList &sourceFields, QStringList &destFields, const QString &prompt)>;

/// The clipboard work of the grid, installed by the layer that writes and reads the row formats.
struct TGridClipboardHandlers
{
    /// Puts the records (1-based numbers, in this order; empty: every record) and fields on the
    /// clipboard, with the marker format when it is not empty.
    std::function<void(TQeltDBGrid &grid, const QList<qint32> &recordNumbers, const QStringList &fieldNames,
                       const QString &markerFormat)>
        Copy;
    /// Pastes the clipboard's rows as new records.
    std::function<void(TQeltDBGrid &grid, const QString &format, bool mapFields)> Paste;
};

/// The data grid the application's views use. A QWidget owned by its parent; main thread.
class TQeltDBGrid : public TQeltDBGridDX
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)

public:
    explicit TQeltDBGrid(QWidget *parent = nullptr);

    /// While this grid (or a control in it) has the focus, the main window's commands leave
    /// Delete, Ctrl+C, Ctrl+V and Ctrl+X to it.
    bool HandlesClipboardKeys() const { return FHandlesClipboardKeys; }
    void SetHandlesClipboardKeys(bool value) { FHandlesClipboardKeys = value; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)
    const TMapFieldsEvent &OnMapFields() const { return FOnMapFields; }
    void SetOnMapFields(TMapFieldsEvent value) { FOnMapFields = std::move(value); }
    /// The operation panel of the grid's view (not owned); long copies and pastes report to it.
    TQeltOperationProgress *OperationProgress() const;
    void SetOperationProgress(TQeltOperationProgress *value);

    /// Copies the selected records (every record when all are selected) and the selected
    /// columns to the clipboard; extra names, when given, extend the list of every field.
    void CopySelection(const QString &markerFormat = QString(), const QStringList &extraFieldNames = {});
    /// Pastes the clipboard's rows as new records (nothing when format is given and absent).
    void PasteData(const QString &format, bool mapFields);
    /// The command forms the main window calls by name.
    Q_INVOKABLE void CopyRecords() { CopySelection(); }
    Q_INVOKABLE void PasteRecords() { PasteData(QString(), true); }

    /// Asks "Delete record?" (one record) or "Delete the %d selected records?", then deletes on Yes.
    Q_INVOKABLE virtual void PromptDeleteSelectedRows();
    /// Deletes the selected records (or the current one when none is selected) without asking.
    virtual void DeleteSelectedRows();

    static void SetClipboardHandlers(TGridClipboardHandlers handlers);

protected:
    void DeleteKeyPressed() override { PromptDeleteSelectedRows(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    TMapFieldsEvent FOnMapFields;
    bool FHandlesClipboardKeys = false;
    QPointer<QObject> FOperationProgress; // a TQeltOperationProgress
};

} // namespace Tallowin
