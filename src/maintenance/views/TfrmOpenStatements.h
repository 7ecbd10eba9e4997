// The open statements window: twice a second, which prepared statements and lock holders of the
// program hold which open database, and for how long, with a summary that tells whether another
// program can write to them.
#pragma once

#include "schema/TMetadataList.h"
#include "ui/views/TViewForm.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace Tallowin {

class TDataSource;
class TDLMemDataSet;
class TQeltButton;
class TQeltToggleSwitch;
class TSQLiteDBGrid;
class TStatementHoldTimes;

/// A modeless window over the open-database list (not owned). Refreshes once when shown and then
/// every 500 ms while it shows and is not minimised; Show all is kept in the key-value settings
/// under "OpenStatements.ShowAll". Owned by whoever created it (the application's window list);
/// main thread, as are the connections it reads.
class TfrmOpenStatements : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList WRITE SetMetadataList)

public:
    explicit TfrmOpenStatements(QWidget *parent = nullptr);
    ~TfrmOpenStatements() override;

    TMetadataList *MetadataList() const { return FMetadataList.data(); }
    void SetMetadataList(TMetadataList *value) { FMetadataList = value; }
    /// Now as a day count; a seam for tests.
    static std::function<double()> &Clock();

    /// Reads every open statement and lock hold again; the grid stays on its record.
    void RefreshStatements();

    TDLMemDataSet *DataSet() const { return FDataSet.get(); }
    TSQLiteDBGrid *Grid() const { return FGrid; }
    QLabel *Summary() const { return FSummary; }
    TQeltButton *RefreshButton() const { return FRefreshButton; }
    TQeltButton *CloseButton() const { return FCloseButton; }
    TQeltToggleSwitch *ShowAllSwitch() const { return FShowAll; }
    QTimer &Timer() { return FTimer; }
    /// Refreshes so far (tests).
    int RefreshCount() const { return FRefreshCount; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void TimerTick();
    void ShowAllChanged(bool on);
    void FitLayout();

    QPointer<TMetadataList> FMetadataList; // not owned
    std::unique_ptr<TStatementHoldTimes> FFirstSeen;
    std::unique_ptr<TDLMemDataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    TSQLiteDBGrid *FGrid = nullptr;
    QLabel *FSummary = nullptr;
    TQeltButton *FRefreshButton = nullptr;
    TQeltButton *FCloseButton = nullptr;
    QWidget *FButtonPanel = nullptr;
    TQeltToggleSwitch *FShowAll = nullptr;
    QTimer FTimer;
    bool FLaidOut = false;
    int FRefreshCount = 0;
};

/// Opens a new open statements window over the list, in the layout service's main font, owned
/// by the application and freed when it closes; returns at once.
TfrmOpenStatements *ShowOpenStatements(TMetadataList *metadataList);

} // namespace Tallowin
