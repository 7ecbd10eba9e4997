// The mapping tree of the convert-to-STRICT wizard: one row per examined table, under it one row
// per column with what it is now, what it would become and what that would cost.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TStrictTablePlan;

/// The tree over the wizard's plans (owned by the wizard's view model, which refills the tree
/// whenever it replaces them). Only "Becomes" of a column row is editable; setting it changes the
/// column's proposal and refreshes the row's counts and the table row's note. Main thread.
class TStrictMappingModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TColumn { colColumn, colNow, colBecomes, colRefused, colConverted, colDamaged, colNote, ColumnCount };
    enum TRole {
        /// On a table row: whether it starts expanded (the plan has no stopper).
        StartsExpandedRole = Qt::UserRole + 1,
        /// On an editable cell: the names the editor offers, in order.
        ChoicesRole,
    };

    /// One table of the tree: its name as shown and its plan (not owned).
    struct TTableEntry
    {
        QString Name;
        TStrictTablePlan *Plan = nullptr;
    };

    explicit TStrictMappingModel(QObject *parent = nullptr);
    ~TStrictMappingModel() override;

    /// Clears the tree and fills it anew, in one reset.
    void SetTables(std::vector<TTableEntry> tables);
    /// "INTEGER", "REAL", "TEXT", "BLOB", "ANY".
    static QStringList TypeChoices();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// On "Becomes" of a column row: a type name (case ignored) becomes the column's proposal.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QString TableText(const TTableEntry &table, int column) const;
    QString ColumnText(const TTableEntry &table, int row, int column) const;

    std::vector<TTableEntry> FTables;
};

} // namespace Tallowin
