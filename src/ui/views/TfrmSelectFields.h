// The field selection dialog: an ordered subset of a list of column names, chosen between two
// lists with Add, Remove and the Move buttons.
#pragma once

#include "ui/views/TViewForm.h"

#include <QStringList>

class QListWidget;

namespace Tallowin {

class TQeltButton;
class TQeltLabel;
class TQeltPanel;

/// The chosen names and the names on offer are display names; ShowSelectFields turns them into
/// field names. Owned by whoever shows it; main thread.
class TfrmSelectFields : public TViewForm
{
    Q_OBJECT

public:
    explicit TfrmSelectFields(QWidget *parent = nullptr);

    QStringList &AvailableFieldNames() { return FAvailableFieldNames; }
    QStringList &SelectedFieldNames() { return FSelectedFieldNames; }

    QListWidget *AvailableList() const { return FAvailableList; }
    QListWidget *SelectedList() const { return FSelectedList; }
    TQeltButton *AddButton() const { return FButtons[0]; }
    TQeltButton *AddAllButton() const { return FButtons[1]; }
    TQeltButton *RemoveButton() const { return FButtons[2]; }
    TQeltButton *RemoveAllButton() const { return FButtons[3]; }
    TQeltButton *MoveUpButton() const { return FButtons[4]; }
    TQeltButton *MoveDownButton() const { return FButtons[5]; }
    TQeltButton *OkButton() const { return FOkButton; }

    void RefreshLists();
    void UpdateButtons();
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();
    void MoveUp();
    void MoveDown();
    void ArrangeControls();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Move(int delta);

    QStringList FAvailableFieldNames;
    QStringList FSelectedFieldNames;
    bool FBuilt = false;
    TQeltLabel *FAvailableLabel = nullptr;
    TQeltLabel *FSelectedLabel = nullptr;
    QListWidget *FAvailableList = nullptr;
    QListWidget *FSelectedList = nullptr;
    TQeltPanel *FLeftPanel = nullptr;
    TQeltPanel *FCentrePanel = nullptr;
    TQeltPanel *FRightPanel = nullptr;
    TQeltPanel *FBottomPanel = nullptr;
    TQeltButton *FButtons[6] = {};
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

/// Offers fieldNames (shown by the display names of the same index, the name itself where there
/// is none); selected is the current choice and, on OK, the chosen field names in order. Returns
/// whether OK was pressed.
bool ShowSelectFields(const QStringList &fieldNames, const QStringList &displayNames, QStringList &selected,
                      const QString &caption);

} // namespace Tallowin
