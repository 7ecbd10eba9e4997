// The conditional-formatting rules dialog of a data grid: the rules in order, each with its
// area (one column or the whole record), added, edited, moved and deleted; OK applies them.
#pragma once

#include "ui/TGridFormatRules.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace Tallowin {

class TQeltDBGridDX;

/// The rules manager of one grid's conditional formats. The display-mode box lists "All" and
/// the visible columns' display names; a column lists only the rules whose area covers it. The
/// "Apply to the record" column gives a rule the whole record (checked) or one column
/// (unchecked: the rule's tested column, else the grid's current column, else the first visible
/// one). Lives for one call; main thread.
class TfrmGridFormatRules : public QDialog
{
    Q_OBJECT

public:
    TfrmGridFormatRules(TQeltDBGridDX &grid, const TGridFormatRules &rules, QWidget *parent = nullptr);

    const TGridFormatRules &Rules() const { return FRules; }
    QComboBox *DisplayModeBox() const { return FDisplayMode; }
    QTreeWidget *RulesList() const { return FList; }
    /// The visible columns: field names and display names, in column order.
    const std::vector<QString> &ColumnFields() const { return FColumnFields; }

    void AddRule(const TGridFormatRule &rule);
    void DeleteRule(int index);
    void MoveRule(int index, int delta);
    /// Checks or unchecks "Apply to the record" of a rule.
    void SetApplyToTheRecord(int index, bool value);
    /// Gives a rule exactly the one column's area (a column index into ColumnFields).
    void SetRuleArea(int index, int column);
    /// Opens the rule editor on a rule (a new one for -1); true when it was changed.
    bool EditRule(int index);

private:
    void FillList();
    QString ColumnCaption(const QString &fieldName) const;
    QString DefaultArea(const TGridFormatRule &rule) const;
    int RuleIndexOf(const QTreeWidgetItem *item) const;

    TQeltDBGridDX &FGrid;
    TGridFormatRules FRules;
    std::vector<QString> FColumnFields;
    std::vector<QString> FColumnCaptions;
    QComboBox *FDisplayMode = nullptr; // child
    QTreeWidget *FList = nullptr;      // child
    bool FFilling = false;
};

/// Shows the dialog over the grid's columns; on OK rules holds the edited rules and the result
/// is true.
bool EditGridFormatRules(TQeltDBGridDX *grid, TGridFormatRules &rules);

} // namespace Tallowin
