// The "Available extensions" window: the catalogue's entries in a grid, the selected entry's
// details, its download page, locating its library (accepted only when its SHA-256 matches the
// catalogue's) and refreshing the list from the product's web site.
#pragma once

#include "ui/views/TViewForm.h"

#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QWidget;

namespace Tallowin {

class TDataSource;
class TDLMemDataSet;
class TExtensionCatalog;
class TQeltButton;
class TQeltDBGrid;

/// Created by the caller, RefreshURL set, shown modally; a modal result of OK means the user
/// located a library whose checksum matched (SelectedFileName, SelectedEntryPoint,
/// SelectedChecksum). Owned by its creator; main thread (the refresh runs a local event loop
/// with the refresh button disabled).
class TfrmExtensionCatalog : public TViewForm
{
    Q_OBJECT
public:
    explicit TfrmExtensionCatalog(QWidget *parent = nullptr);
    ~TfrmExtensionCatalog() override;

    QString RefreshURL() const { return FRefreshURL; }
    void SetRefreshURL(const QString &value) { FRefreshURL = value; }
    QString SelectedFileName() const { return FSelectedFileName; }
    QString SelectedEntryPoint() const { return FSelectedEntryPoint; }
    QString SelectedChecksum() const { return FSelectedChecksum; }

    /// The page "Download Page..." opens for the entry: its download page, else its homepage,
    /// when that is an absolute http or https address; empty otherwise.
    static QString UsablePage(const QString &downloadPage, const QString &homepage);

    TExtensionCatalog *Catalog() const { return FCatalog.get(); }
    TDLMemDataSet *DataSet() const { return FDataSet.get(); }
    TQeltDBGrid *Grid() const { return grdCatalog; }
    QPlainTextEdit *Details() const { return memDetails; }
    QGroupBox *DetailsGroup() const { return gbDetails; }
    QWidget *BottomPanel() const { return pnlBottom; }
    TQeltButton *DownloadButton() const { return btnDownload; }
    TQeltButton *LocateButton() const { return btnLocate; }
    TQeltButton *RefreshButton() const { return btnRefresh; }
    TQeltButton *CloseButton() const { return btnClose; }

    /// The button handlers (also for tests).
    void DownloadClick();
    void LocateClick();
    void RefreshClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LoadCatalog();
    void FillGrid();
    void ShowDetails();
    void FitLayout();
    /// The entry of the grid's current row; null without one.
    const class TCatalogEntry *CurrentEntry() const;

    std::unique_ptr<TExtensionCatalog> FCatalog;
    std::unique_ptr<TDLMemDataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    // The controls are children of the form.
    QGroupBox *gbCatalog = nullptr;
    TQeltDBGrid *grdCatalog = nullptr;
    QGroupBox *gbDetails = nullptr;
    QPlainTextEdit *memDetails = nullptr;
    QWidget *pnlBottom = nullptr;
    TQeltButton *btnDownload = nullptr;
    TQeltButton *btnLocate = nullptr;
    TQeltButton *btnRefresh = nullptr;
    TQeltButton *btnClose = nullptr;
    QString FSelectedFileName;
    QString FSelectedEntryPoint;
    QString FSelectedChecksum;
    QString FRefreshURL;
    bool FShownOnce = false;
    bool FFilling = false;
};

/// Installs the catalogue window as the main view model's catalogue dialog.
void RegisterExtensionCatalogView();

} // namespace Tallowin
