// The lookup of a foreign-key column: the parent table's rows in a read-only grid, the row of
// the current value selected, OK takes the chosen row's parent-key value.
#pragma once

#include "platform/dataaccess/TDataSource.h"
#include "ui/views/TViewForm.h"

#include <QVariant>

#include <memory>

namespace Tallowin {

class TDLQuery;
class TDLSQLiteDatabase;
class TQeltButton;
class TQeltDBGrid;
class TQeltPanel;

/// The selector form. Owned by SelectTableValue, which frees it in every case; main thread.
class TfrmTableValueSelector : public TViewForm
{
    Q_OBJECT

public:
    TfrmTableValueSelector(TDLSQLiteDatabase *database, const QString &tableName, const QString &fieldName,
                           QWidget *parent = nullptr);
    ~TfrmTableValueSelector() override;

    /// Shows the rows of tableName on database with the row whose fieldName equals value current;
    /// true when the user confirmed a row whose value differs, with value replaced by it. Errors
    /// of the query (a missing table) reach the caller.
    static bool SelectTableValue(TDLSQLiteDatabase *database, const QString &tableName, QVariant &value,
                                 const QString &fieldName);

    TQeltDBGrid *DataGrid() const { return FDataGrid; }
    TDLQuery *Query() const { return FQuery.get(); }
    TQeltButton *OKButton() const { return FOKButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    /// Opens the query and makes the row holding value current.
    void OpenAt(const QVariant &value);
    /// The current row's value of the parent-key column.
    QVariant CurrentValue() const;
    QSize GetMinimumClientSize() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SortingChanged();
    void LayoutControls();

    TQeltPanel *FPanelMain = nullptr;  // child
    TQeltPanel *FPanelRight = nullptr; // child
    TQeltButton *FOKButton = nullptr;  // child
    TQeltButton *FCancelButton = nullptr;
    TQeltDBGrid *FDataGrid = nullptr;
    TDataSource FDataSource;
    std::unique_ptr<TDLQuery> FQuery;
    QString FFieldName;
};

} // namespace Tallowin
