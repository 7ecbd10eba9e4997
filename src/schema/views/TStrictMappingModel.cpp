/*
 * Presents strict-typing plans as a two-level tree: tables at the top and their columns beneath.
 * An index stores no pointer, only the number of its table, from which parent and data find the
 * entry in FTables. Cell texts are read from the plans on request, and the sole edit, a new type
 * in the Becomes column, is written straight into the column's plan. Each entry needs a Plan, as
 * it is used without a null test.
 */
#include "schema/views/TStrictMappingModel.h"

#include "schema/StrictConversion.h"
#include "ui/Localization.h"

namespace Tallowin {

namespace {

// The internal id of a table row is 0; a column row's is its table's row + 1.
constexpr quintptr TableRowId = 0;

// Serves both the offered list and the check in setData, so a name that is offered is also
// accepted; the order here is the order shown.
const TSQLiteStrictType ChoiceTypes[] = {TSQLiteStrictType::stInt, TSQLiteStrictType::stReal, TSQLiteStrictType::stText,
                                         TSQLiteStrictType::stBlob, TSQLiteStrictType::stAny};

// Reports only the gravest outcome: with 2 refused and 5 damaged rows the note speaks of the
// refusal alone.
QString ColumnNote(const TStrictOutcome &outcome)
{
    if (outcome.Refused > 0)
        return QStringLiteral("Rows refused - cannot convert");
    if (outcome.Damaged > 0)
        return QStringLiteral("Integers too large for REAL");
    if (outcome.Converted > 0)
        return QStringLiteral("Kept, but stored as another type");
    return QString();
}

} // namespace

TStrictMappingModel::TStrictMappingModel(QObject *parent) : QAbstractItemModel(parent) {}

TStrictMappingModel::~TStrictMappingModel() = default;

void TStrictMappingModel::SetTables(std::vector<TTableEntry> tables)
{
    // Indexes hold row numbers into FTables, so the swap must happen inside a reset, which makes
    // views drop the old ones.
    beginResetModel();
    FTables = std::move(tables);
    endResetModel();
}

QStringList TStrictMappingModel::TypeChoices()
{
    QStringList names;
    for (TSQLiteStrictType type : ChoiceTypes)
        names << StrictTypeName(type);
    return names;
}

QModelIndex TStrictMappingModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex tests against rowCount and columnCount, so rows outside the tables and children of
    // column rows are turned away here.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, TableRowId);
    // A column under the table in row 2 gets id 3; the added 1 keeps the first table's columns
    // apart from the id 0 of table rows.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex TStrictMappingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TableRowId)
        return QModelIndex();
    // Undoes the shift: id 3 leads back to table row 2. The parent is given in column 0, the only
    // one for which rowCount reports children.
    return createIndex(int(child.internalId() - 1), 0, TableRowId);
}

int TStrictMappingModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(FTables.size());
    if (parent.internalId() != TableRowId || parent.column() != 0)
        return 0;
    return int(FTables[size_t(parent.row())].Plan->Columns().size());
}

int TStrictMappingModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

QString TStrictMappingModel::TableText(const TTableEntry &table, int column) const
{
    switch (column) {
    case colColumn:
        return table.Name;
    case colNow:
        return QStringLiteral("%1 row(s)").arg(table.Plan->Rows());
    case colNote:
        return table.Plan->Reason();
    // A table row has no text under Becomes or the three counts, which belong to single columns.
    default:
        return QString();
    }
}

QString TStrictMappingModel::ColumnText(const TTableEntry &table, int row, int column) const
{
    const TStrictColumnPlan &plan = *table.Plan->Columns()[size_t(row)];
    switch (column) {
    case colColumn:
        return plan.ColumnName();
    case colNow:
        return plan.DeclaredType().isEmpty() ? QStringLiteral("(none)") : plan.DeclaredType();
    case colBecomes:
        return StrictTypeName(plan.Proposed());
    case colRefused:
        return QString::number(plan.Outcome().Refused);
    case colConverted:
        return QString::number(plan.Outcome().Converted);
    case colDamaged:
        return QString::number(plan.Outcome().Damaged);
    case colNote:
        return ColumnNote(plan.Outcome());
    default:
        return QString();
    }
}

QVariant TStrictMappingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool tableRow = index.internalId() == TableRowId;
    // A table row is its own position in FTables; a column row finds its table through the id, as
    // index.row() counts within that table.
    const TTableEntry &table = FTables[size_t(tableRow ? index.row() : int(index.internalId() - 1))];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return tableRow ? TableText(table, index.column()) : ColumnText(table, index.row(), index.column());
    case StartsExpandedRole:
        // Only a table whose plan has no stopper asks to start expanded; column rows give no
        // answer.
        return tableRow ? QVariant(table.Plan->Stopper().isEmpty()) : QVariant();
    case ChoicesRole:
        return !tableRow && index.column() == colBecomes ? QVariant(TypeChoices()) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TStrictMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The captions must stand in the order of the column constants, since the section number picks
    // them.
    static const char *const captions[ColumnCount] = {"Column",    "Now",     "Becomes", "Refused",
                                                      "Converted", "Damaged", "Note"};
    return section >= 0 && section < ColumnCount ? Localize(QString::fromLatin1(captions[section])) : QVariant();
}

Qt::ItemFlags TStrictMappingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // setData tests this same flag, so it decides both what a view offers for editing and what the
    // model accepts.
    if (index.internalId() != TableRowId && index.column() == colBecomes)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TStrictMappingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString name = value.toString().trimmed();
    for (TSQLiteStrictType type : ChoiceTypes) {
        // Case and surrounding spaces do not matter, but the name must otherwise match a choice in
        // full; an unknown one changes nothing and returns false.
        if (StrictTypeName(type).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex tableIndex = parent(index);
        FTables[size_t(tableIndex.row())].Plan->Columns()[size_t(index.row())]->SetProposed(type);
        // The new type can alter the counts and the note as well, so the whole stretch from
        // Becomes to Note is announced, not just the edited cell.
        Q_EMIT dataChanged(this->index(index.row(), colBecomes, tableIndex),
                           this->index(index.row(), colNote, tableIndex));
        // The table's own note comes from the plan's Reason, which may change with a column's
        // type, so that cell is refreshed too.
        const QModelIndex tableNote = this->index(tableIndex.row(), colNote);
        Q_EMIT dataChanged(tableNote, tableNote);
        return true;
    }
    return false;
}

} // namespace Tallowin
