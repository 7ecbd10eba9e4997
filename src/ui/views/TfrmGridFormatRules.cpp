/*
 * Lets the user edit an ordered list of conditional formats on a private copy, which replaces the
 * caller's rules only when the dialog is accepted. The rule vector is the single source of truth
 * and the tree is just a view of it: methods that change a rule's content, area or position write
 * to the vector and then rebuild the tree. Each row carries its rule's vector index, so filtered
 * rows still reach the right rule. Two parallel vectors, filled once from the grid's visible
 * columns, translate between combo positions, field names and captions.
 */
#include "ui/views/TfrmGridFormatRules.h"

#include "platform/dataaccess/TField.h"
#include "ui/Localization.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltEdit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

// The values are tree column numbers, so their order must match the header labels set in the
// constructor.
enum TListColumn { lcRule, lcFormat, lcArea, lcApplyToTheRecord, lcStopIfTrue };

// NoColor becomes an invalid QColor, which is how Qt expresses the absence of a colour; FromQColor
// turns it back.
QColor ColorOf(TColor color)
{
    return color == NoColor ? QColor() : ToQColor(color);
}

// Only red, green and blue are carried over; alpha is dropped.
TColor FromQColor(const QColor &color)
{
    return color.isValid() ? TColor::FromRGB(color.red(), color.green(), color.blue()) : NoColor;
}

/// A button that shows and picks one colour (none until one is picked).
class TColorButton : public QPushButton
{
public:
    TColorButton(TColor color, QWidget *parent) : QPushButton(parent), FColor(color)
    {
        Show();
        // Cancelling the colour dialog returns an invalid colour, so the former choice is kept.
        connect(this, &QPushButton::clicked, this, [this] {
            const QColor picked = QColorDialog::getColor(ColorOf(FColor), this);
            if (picked.isValid()) {
                FColor = FromQColor(picked);
                Show();
            }
        });
    }
    TColor Color() const { return FColor; }

private:
    // Caption and background are both derived from FColor, so this must run after each change of
    // it. Pure red shows as #ff0000.
    void Show()
    {
        setText(FColor == NoColor ? Localize(QStringLiteral("(none)")) : ColorOf(FColor).name());
        QPalette palette = this->palette();
        if (!(FColor == NoColor))
            palette.setColor(QPalette::Button, ColorOf(FColor));
        setPalette(palette);
    }

    TColor FColor;
};

} // namespace

// The rules are copied, so edits stay inside the dialog until the caller reads them back. The grid
// is held by reference and must outlive the dialog.
TfrmGridFormatRules::TfrmGridFormatRules(TQeltDBGridDX &grid, const TGridFormatRules &rules, QWidget *parent)
    : QDialog(parent), FGrid(grid), FRules(rules)
{
    setWindowTitle(Localize(QStringLiteral("Conditional Formatting Rules Manager")));
    TDataSetTableModel *model = grid.Model();
    for (int i = 0; i < model->columnCount(); ++i) {
        // Hidden columns and columns without a field are skipped, so a position in these vectors
        // can differ from the model's column number. Both vectors grow together, and the same
        // position in each must describe the same column.
        if (TField *field = model->ColumnField(i); field && field->Visible()) {
            FColumnFields.push_back(field->FieldName());
            FColumnCaptions.push_back(field->DisplayName());
        }
    }
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Localize(QStringLiteral("Show formatting rules for:")), this));
    FDisplayMode = new QComboBox(this);
    FDisplayMode->setObjectName(QStringLiteral("DisplayMode"));
    FDisplayMode->addItem(Localize(QStringLiteral("Current Selection")));
    FDisplayMode->addItem(Localize(QStringLiteral("All")));
    for (const QString &caption : FColumnCaptions)
        FDisplayMode->addItem(caption);
    // Selects "All". The change signal is connected only further down, so this does not call
    // FillList before the tree exists.
    FDisplayMode->setCurrentIndex(1);
    top->addWidget(FDisplayMode, 1);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](const char *caption, auto handler) {
        auto *button = new QPushButton(Localize(QString::fromLatin1(caption)), this);
        // The object name is the untranslated caption without spaces and dots, so "New Rule..."
        // becomes NewRule whatever the language.
        button->setObjectName(QString::fromLatin1(caption).remove(QLatin1Char(' ')).remove(QLatin1Char('.')));
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
    };
    // FList is still null here; the lambda reads it through this at click time, when the tree has
    // been created. With no current row it yields -1, which the handlers below test for.
    const auto current = [this] { return RuleIndexOf(FList->currentItem()); };
    addButton("New Rule...", [this] { EditRule(-1); });
    addButton("Edit Rule...", [this, current] {
        if (current() >= 0)
            EditRule(current());
    });
    addButton("Delete Rule", [this, current] {
        if (current() >= 0)
            DeleteRule(current());
    });
    addButton("Move Up", [this, current] {
        if (current() >= 0)
            MoveRule(current(), -1);
    });
    addButton("Move Down", [this, current] {
        if (current() >= 0)
            MoveRule(current(), 1);
    });
    buttons->addStretch();
    layout->addLayout(buttons);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("RulesList"));
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels({Localize(QStringLiteral("Rule (applied in the order shown)")),
                            Localize(QStringLiteral("Format")), Localize(QStringLiteral("Applies to")),
                            Localize(QStringLiteral("Apply to the record")), Localize(QStringLiteral("Stop If True"))});
    FList->header()->setSectionResizeMode(lcRule, QHeaderView::Stretch);
    layout->addWidget(FList, 1);
    // Qt emits itemChanged for changes made by code as well as by the user. FFilling filters out
    // those FillList makes, which would otherwise be written back into the rules while rows are
    // half built.
    connect(FList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        const int index = RuleIndexOf(item);
        if (FFilling || index < 0)
            return;
        // The record flag goes through a method because it also alters the area cell and needs a
        // rebuild. Stop If True affects no other cell, so it is stored directly.
        if (column == lcApplyToTheRecord)
            SetApplyToTheRecord(index, item->checkState(column) == Qt::Checked);
        else if (column == lcStopIfTrue)
            FRules.Rules()[static_cast<std::size_t>(index)].StopIfTrue = item->checkState(column) == Qt::Checked;
    });
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (RuleIndexOf(item) >= 0)
            EditRule(RuleIndexOf(item));
    });
    connect(FDisplayMode, &QComboBox::currentIndexChanged, this, [this] { FillList(); });

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(720, 360);
    FillList();
}

// A field that is not among the visible columns has no caption here, so its field name is returned
// instead.
QString TfrmGridFormatRules::ColumnCaption(const QString &fieldName) const
{
    for (std::size_t i = 0; i < FColumnFields.size(); ++i)
        if (FColumnFields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return FColumnCaptions[i];
    return fieldName;
}

// Returns the position in the rule vector, not the row number. If a filter hides rule 1 of three,
// the second row still yields 2. No item gives -1.
int TfrmGridFormatRules::RuleIndexOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(lcRule, Qt::UserRole).toInt() : -1;
}

// Rebuilds the tree from the rules. It must run after rules are added, removed or reordered,
// because the rows and the area combo boxes hold vector indices that would otherwise point at
// other rules.
void TfrmGridFormatRules::FillList()
{
    FFilling = true;
    FList->clear();
    // "All" and the first entry list every rule; a column only the rules whose area covers it.
    const int mode = FDisplayMode->currentIndex();
    // The first two entries are not columns, hence the offset: mode 3 selects the second visible
    // column, at index 1. An empty name means no filter.
    const QString column = mode >= 2 ? FColumnFields[static_cast<std::size_t>(mode - 2)] : QString();
    const std::vector<TGridFormatRule> &rules = FRules.Rules();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const TGridFormatRule &rule = rules[i];
        // With Price selected, a rule whose area is price is listed and so is a whole-record rule,
        // while one for Qty is skipped.
        if (!column.isEmpty() && !rule.WholeRecord && rule.AreaField.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        auto *item = new QTreeWidgetItem(FList);
        item->setData(lcRule, Qt::UserRole, static_cast<int>(i));
        item->setText(lcRule, rule.DetailsText());
        item->setText(lcFormat, Localize(QStringLiteral("AaBbCc")));
        if (!(rule.BackColor == NoColor))
            item->setBackground(lcFormat, ColorOf(rule.BackColor));
        if (!(rule.TextColor == NoColor))
            item->setForeground(lcFormat, ColorOf(rule.TextColor));
        QFont font = item->font(lcFormat);
        font.setBold(rule.Bold);
        item->setFont(lcFormat, font);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A rule marked for the whole record whose kind does not support that is shown as a
        // one-column rule, with an area combo box.
        const bool wholeRecord = rule.WholeRecord && rule.ApplyToTheRowSupported();
        item->setText(lcArea, wholeRecord ? QString() : ColumnCaption(rule.AreaField));
        item->setCheckState(lcApplyToTheRecord, wholeRecord ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(lcStopIfTrue, rule.StopIfTrue ? Qt::Checked : Qt::Unchecked);
        if (!wholeRecord) {
            // The area column's editor: the visible columns' display names.
            auto *area = new QComboBox(FList);
            for (const QString &caption : FColumnCaptions)
                area->addItem(caption);
            const auto it = std::find_if(FColumnFields.begin(), FColumnFields.end(), [&](const QString &name) {
                return name.compare(rule.AreaField, Qt::CaseInsensitive) == 0;
            });
            // An area field outside the visible columns leaves the combo box without a selection.
            area->setCurrentIndex(it == FColumnFields.end() ? -1 : int(it - FColumnFields.begin()));
            const int index = static_cast<int>(i);
            // The activated signal comes only from a user's choice, so setting the index from code
            // does not trigger it. The rule index is captured by value and holds until the next
            // rebuild replaces this combo box.
            connect(area, &QComboBox::activated, this, [this, index](int chosen) { SetRuleArea(index, chosen); });
            FList->setItemWidget(item, lcArea, area);
        }
    }
    FFilling = false;
}

// A rule that tests no field yet skips the first step, which is how EditRule picks the starting
// column of a new rule.
QString TfrmGridFormatRules::DefaultArea(const TGridFormatRule &rule) const
{
    // The column the rule tests; else the grid's current column; else the first visible one.
    if (!rule.FieldName.isEmpty())
        return rule.FieldName;
    if (const TField *field = FGrid.Model()->ColumnField(FGrid.View()->currentIndex().column()))
        return field->FieldName();
    return FColumnFields.empty() ? QString() : FColumnFields.front();
}

// A one-column rule needs an area, so an empty one is filled in on a copy of the argument. A
// whole-record rule is stored with its area as given.
void TfrmGridFormatRules::AddRule(const TGridFormatRule &rule)
{
    TGridFormatRule added = rule;
    if (!added.WholeRecord && added.AreaField.isEmpty())
        added.AreaField = DefaultArea(added);
    FRules.Rules().push_back(std::move(added));
    FillList();
}

void TfrmGridFormatRules::DeleteRule(int index)
{
    std::vector<TGridFormatRule> &rules = FRules.Rules();
    if (index < 0 || index >= static_cast<int>(rules.size()))
        return;
    // The rules behind the erased one move down by one index, so the rows have to be rebuilt.
    rules.erase(rules.begin() + index);
    FillList();
}

void TfrmGridFormatRules::MoveRule(int index, int delta)
{
    std::vector<TGridFormatRule> &rules = FRules.Rules();
    // Both ends are checked: moving rule 0 by -1 gives target -1, and moving the last of three by
    // 1 gives 3, so neither does anything. Otherwise the two rules trade places, which changes the
    // order in which they are applied.
    const int target = index + delta;
    if (index < 0 || target < 0 || index >= static_cast<int>(rules.size()) || target >= static_cast<int>(rules.size()))
        return;
    std::swap(rules[static_cast<std::size_t>(index)], rules[static_cast<std::size_t>(target)]);
    FillList();
}

void TfrmGridFormatRules::SetApplyToTheRecord(int index, bool value)
{
    std::vector<TGridFormatRule> &rules = FRules.Rules();
    if (index < 0 || index >= static_cast<int>(rules.size()))
        return;
    TGridFormatRule &rule = rules[static_cast<std::size_t>(index)];
    if (!rule.ApplyToTheRowSupported())
        return;
    rule.WholeRecord = value;
    // Clearing the flag replaces the area with the default, so an area chosen before the flag was
    // set does not come back. Setting the flag leaves the area field untouched.
    if (!value)
        rule.AreaField = DefaultArea(rule);
    FillList();
}

// The column number is a position among the visible columns, not in the grid's model. The area
// combo boxes are filled in that same order, so their item index can be passed straight in.
void TfrmGridFormatRules::SetRuleArea(int index, int column)
{
    std::vector<TGridFormatRule> &rules = FRules.Rules();
    if (index < 0 || index >= static_cast<int>(rules.size()) || column < 0 ||
        column >= static_cast<int>(FColumnFields.size()))
        return;
    TGridFormatRule &rule = rules[static_cast<std::size_t>(index)];
    rule.WholeRecord = false;
    rule.AreaField = FColumnFields[static_cast<std::size_t>(column)];
    FillList();
}

// Works on a copy of the rule and writes it to the vector only after OK, so Cancel leaves the
// rules as they were. A true result means OK was pressed, even if no value differs.
bool TfrmGridFormatRules::EditRule(int index)
{
    std::vector<TGridFormatRule> &rules = FRules.Rules();
    TGridFormatRule rule;
    if (index >= 0 && index < static_cast<int>(rules.size()))
        rule = rules[static_cast<std::size_t>(index)];
    else
        rule.FieldName = DefaultArea(rule);
    QDialog editor(this);
    editor.setWindowTitle(
        Localize(index < 0 ? QStringLiteral("New Formatting Rule") : QStringLiteral("Edit Formatting Rule")));
    auto *form = new QFormLayout(&editor);
    auto *column = new QComboBox(&editor);
    for (std::size_t i = 0; i < FColumnFields.size(); ++i) {
        // Each entry keeps its field name as item data, so the choice is read back by field and
        // does not depend on captions being unique.
        column->addItem(FColumnCaptions[i], FColumnFields[i]);
        if (FColumnFields[i].compare(rule.FieldName, Qt::CaseInsensitive) == 0)
            column->setCurrentIndex(static_cast<int>(i));
    }
    auto *condition = new QComboBox(&editor);
    // The order must match the values of TCondition, because the combo index is cast to and from
    // that type without a lookup.
    for (const char *name : {"equal to", "not equal to", "less than", "less than or equal to", "greater than",
                             "greater than or equal to", "contains", "is NULL", "between"})
        condition->addItem(Localize(QString::fromLatin1(name)));
    condition->setCurrentIndex(static_cast<int>(rule.Condition));
    auto *value1 = new QLineEdit(rule.Value1, &editor);
    auto *value2 = new QLineEdit(rule.Value2, &editor);
    auto *textColor = new TColorButton(rule.TextColor, &editor);
    auto *backColor = new TColorButton(rule.BackColor, &editor);
    auto *bold = new QCheckBox(Localize(QStringLiteral("Bold")), &editor);
    bold->setChecked(rule.Bold);
    auto *stop = new QCheckBox(Localize(QStringLiteral("Stop If True")), &editor);
    stop->setChecked(rule.StopIfTrue);
    form->addRow(Localize(QStringLiteral("Column:")), column);
    form->addRow(Localize(QStringLiteral("Value is:")), condition);
    form->addRow(Localize(QStringLiteral("Value:")), value1);
    form->addRow(Localize(QStringLiteral("and:")), value2);
    form->addRow(Localize(QStringLiteral("Text colour:")), textColor);
    form->addRow(Localize(QStringLiteral("Background:")), backColor);
    form->addRow(bold);
    form->addRow(stop);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &editor);
    connect(box, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
    form->addRow(box);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // The former field is saved before it is overwritten, since the area test below compares
    // against it.
    const QString oldField = rule.FieldName;
    rule.FieldName = column->currentData().toString();
    rule.Condition = static_cast<TGridFormatRule::TCondition>(condition->currentIndex());
    rule.Value1 = value1->text();
    rule.Value2 = value2->text();
    rule.TextColor = textColor->Color();
    rule.BackColor = backColor->Color();
    rule.Bold = bold->isChecked();
    rule.StopIfTrue = stop->isChecked();
    // The area follows the tested column only while the two were the same or the area was empty.
    // Changing the test from Qty to Price moves an area of Qty to Price, but an area of Name
    // stays.
    if (!rule.WholeRecord && (rule.AreaField.isEmpty() || rule.AreaField == oldField))
        rule.AreaField = rule.FieldName;
    if (index < 0)
        rules.push_back(rule);
    else
        rules[static_cast<std::size_t>(index)] = rule;
    FillList();
    return true;
}

// Without a grid there are no columns to offer, so the result is false at once. On Cancel the
// dialog's copy is dropped and the caller's rules stay unchanged.
bool EditGridFormatRules(TQeltDBGridDX *grid, TGridFormatRules &rules)
{
    if (!grid)
        return false;
    TfrmGridFormatRules dialog(*grid, rules, grid->window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rules = dialog.Rules();
    return true;
}

} // namespace Tallowin
