/*
 * Lets the user pair source fields with the fields of a destination dataset and returns the pairs
 * as two parallel lists. The pairs live in an in-memory dataset with one row per usable
 * destination field, which the grid shows and edits. Prepare builds the pick list and the rows,
 * then runs Auto; Auto and ClearAll rewrite the rows through ForEachRow, which ends in Collect,
 * and Collect turns the rows into the lists. SetDataSets must come before Prepare. TMapFieldsVcl
 * runs the whole sequence as one modal call.
 */
#include "ui/views/TfrmFieldMapping.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/TServices.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/DialogPlacement_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include <algorithm>

namespace Tallowin {

namespace {

const QString SourceFieldName = QStringLiteral("SourceField");
const QString DestinationFieldName = QStringLiteral("DestinationField");

/// A name without the identifier quotes around it, for sorting.
QString Unquoted(const QString &name)
{
    // Only a matching pair is removed, so [Name] becomes Name while [Name stays as it is. The
    // length check keeps a lone quote from counting as both ends.
    if (name.size() >= 2 &&
        ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'[' && name.back() == u']') ||
         (name.front() == u'`' && name.back() == u'`')))
        return name.mid(1, name.size() - 2);
    return name;
}

/// The source column's editor: a fixed list of the pick list (no free text), 20 rows high.
class TPickListDelegate : public QStyledItemDelegate
{
public:
    // The grid is the delegate's parent and so outlives it, which keeps the FGrid reference valid.
    TPickListDelegate(TQeltMappingsGrid &grid) : QStyledItemDelegate(&grid), FGrid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(20);
        // Read whenever an editor opens, so a pick list replaced by Prepare takes effect without a
        // new delegate.
        combo->addItems(FGrid.PickList());
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findText gives −1 for a text that is not in the list, and max turns that into 0, the
        // blank entry that Prepare sorts to the front.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Choosing the blank entry stores an empty text, which Collect treats as not mapped.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    TQeltMappingsGrid &FGrid;
};

/// Every other column: no editor.
class TReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Without an editor the view cannot start editing the cell.
        return nullptr;
    }
};

} // namespace

// --- the grid ---

TQeltMappingsGrid::TQeltMappingsGrid(QWidget *parent) : TQeltDBGrid(parent)
{
    SetColumnAutoWidth(true);
}

// Column 0 is the source field because the constructor adds that field first. The view does not
// take ownership of a column delegate, so each one gets a parent that deletes it.
void TQeltMappingsGrid::InitColumn(int column)
{
    // Replaces the inherited set-up of the column entirely.
    if (column == 0)
        View()->setItemDelegateForColumn(column, new TPickListDelegate(*this));
    else
        View()->setItemDelegateForColumn(column, new TReadOnlyDelegate(View()));
}

// --- the form ---

TfrmFieldMapping::TfrmFieldMapping(QWidget *parent)
    : TViewForm(parent), FMappings(std::make_unique<TDLMemDataSet>()), FMappingsSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("TfrmFieldMapping"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(Localize(QStringLiteral("Field Mapping")));
    setFont(UxGuide().GetMainFont());
    new TAlignLayout(this);

    // The order of the two AddField calls decides the grid columns, and InitColumn counts on the
    // source being first.
    TField *source = FMappings->AddField(SourceFieldName, TFieldType::ftWideString, 200);
    source->SetDisplayLabel(Localize(QStringLiteral("Source Field")));
    TField *destination = FMappings->AddField(DestinationFieldName, TFieldType::ftWideString, 200);
    destination->SetDisplayLabel(Localize(QStringLiteral("Destination Field")));
    // Both fields have to be defined before the dataset is created from them.
    FMappings->CreateDataSet();
    FMappingsSource->SetDataSet(FMappings.get());

    FDescription = new TQeltLabel(this);
    FDescription->setObjectName(QStringLiteral("lblDescription"));
    FDescription->SetCaption(Localize(QStringLiteral("Please select the field mapping for the Paste operation:")));
    static_cast<TAlignLayout *>(layout())->AddWidget(FDescription, TAlign::alTop);

    FBottomPanel = new TQeltPanel(this);
    FBottomPanel->setObjectName(QStringLiteral("pnlBottom"));
    static_cast<TAlignLayout *>(layout())->AddWidget(FBottomPanel, TAlign::alBottom);
    auto *buttons = new TAlignLayout(FBottomPanel);
    const auto addButton = [this, buttons](const char *name, const QString &caption, TAlign align) {
        auto *button = new TQeltButton(FBottomPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->SetCaption(caption);
        buttons->AddWidget(button, align);
        return button;
    };
    FAutoButton = addButton("btnAuto", Localize(QStringLiteral("Auto")), TAlign::alLeft);
    FClearAllButton = addButton("btnClearAll", Localize(QStringLiteral("Clear All")), TAlign::alLeft);
    // A large left position sorts this button after Auto among the left-aligned ones.
    SetControlLeft(FClearAllButton, 1000);
    FCancelButton = addButton("btnCancel", Localize(QStringLiteral("Cancel")), TAlign::alRight);
    FCancelButton->SetModalResult(int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    FOkButton = addButton("btnOK", Localize(QStringLiteral("OK")), TAlign::alRight);
    FOkButton->SetModalResult(int(TModalResult::mrOk));
    FOkButton->SetDefault(true);
    // Right-aligned controls lie from the edge inwards by their left position: Cancel at the edge.
    SetControlLeft(FOkButton, 0);
    SetControlLeft(FCancelButton, 1);
    connect(FAutoButton, &QPushButton::clicked, this, [this] { Auto(); });
    connect(FClearAllButton, &QPushButton::clicked, this, [this] { ClearAll(); });

    FGrid = new TQeltMappingsGrid(this);
    FGrid->setObjectName(QStringLiteral("grdMappings"));
    static_cast<TAlignLayout *>(layout())->AddWidget(FGrid, TAlign::alClient);
    // Connected last, when the dataset already has its fields.
    FGrid->SetDataSource(FMappingsSource.get());
    resize(480, 360);
}

TfrmFieldMapping::~TfrmFieldMapping()
{
    // The dataset and its source are members and are destroyed before the base class deletes the
    // child widgets. Without this the grid would still point at a destroyed data source during its
    // own destruction.
    FGrid->SetDataSource(nullptr);
}

void TfrmFieldMapping::SetDataSets(TDataSet *source, TDataSet *dest)
{
    // Only the pointers are kept, so both datasets must live as long as the form uses them. New
    // datasets given after Prepare need another call to Prepare, since showing the form does not
    // repeat it.
    FSource = source;
    FDest = dest;
}

void TfrmFieldMapping::SetDescription(const QString &text)
{
    FDescription->SetCaption(text);
}

QString TfrmFieldMapping::Description() const
{
    return FDescription->Caption();
}

void TfrmFieldMapping::Prepare()
{
    if (!FSource || !FDest)
        throw EAssertionFailed(QStringLiteral("The field mapping needs a source and a destination dataset"));
    // The list starts with a blank entry, which lets the user unmap a row.
    QStringList pickList{QString()};
    for (const auto &field : FSource->Fields())
        pickList.append(field->FieldName());
    // Sorts without regard to case or quotes, so [beta] falls between Alpha and Gamma. The empty
    // text compares lowest, and the stable sort keeps it in front of any equal entry.
    std::stable_sort(pickList.begin(), pickList.end(), [](const QString &a, const QString &b) {
        return QString::compare(Unquoted(a), Unquoted(b), Qt::CaseInsensitive) < 0;
    });
    FGrid->PickList() = pickList;

    if (!FMappings->Active())
        FMappings->Open();
    {
        // Keeps the grid from following each deletion and insertion; the block ends before Auto,
        // which disables the controls itself.
        const TControlsDisabled disabled(*FMappings);
        // Makes a repeated Prepare start from no rows instead of adding a second set.
        while (!FMappings->IsEmpty())
            FMappings->Delete();
        for (const auto &field : FDest->Fields()) {
            // Only visible, writable fields that hold data of their own can be a target.
            if (!field->Visible() || field->FieldKind() != TFieldKind::fkData || field->ReadOnly())
                continue;
            FMappings->Append();
            FMappings->FieldByName(DestinationFieldName)->SetAsString(field->FieldName());
            FMappings->Post();
        }
    }
    // Needs the finished rows and also fills the result lists, as ForEachRow ends with Collect.
    Auto();
    // Auto returns to the row that was current, here the last one appended, so the cursor is moved
    // to the top explicitly.
    FMappings->First();
    // Stops showEvent from preparing again, which would discard the user's choices.
    FPrepared = true;
}

// Runs change once for each row with the cursor on it. The callback must post its edit and must
// not move the cursor, because the loop steps on with Next from wherever it stands.
void TfrmFieldMapping::ForEachRow(const std::function<void()> &change)
{
    if (!FMappings->Active())
        return;
    // The row is remembered by its destination name, which change leaves alone.
    const QString current = FMappings->IsEmpty() ? QString() : FMappings->FieldByName(DestinationFieldName)->AsString();
    {
        const TControlsDisabled disabled(*FMappings);
        FMappings->CheckBrowseMode();
        FMappings->First();
        while (!FMappings->Eof()) {
            change();
            FMappings->Next();
        }
        if (!current.isEmpty())
            FMappings->Locate(DestinationFieldName, current, {});
    }
    // Brings the result lists up to date after each bulk change.
    Collect();
}

void TfrmFieldMapping::Auto()
{
    ForEachRow([this] {
        // Rewrites all rows, including those chosen by hand; a row without a matching source
        // field, or with no source dataset set, becomes blank.
        const QString name = FMappings->FieldByName(DestinationFieldName)->AsString();
        // The source's field of that name, found ignoring case, in the destination's spelling.
        const bool found = FSource && FSource->FindField(name) != nullptr;
        FMappings->Edit();
        FMappings->FieldByName(SourceFieldName)->SetAsString(found ? name : QString());
        FMappings->Post();
    });
}

void TfrmFieldMapping::ClearAll()
{
    // Blanks the source names but keeps the rows, so the user can map them again; the lists end up
    // empty.
    ForEachRow([this] {
        FMappings->Edit();
        FMappings->FieldByName(SourceFieldName)->SetAsString(QString());
        FMappings->Post();
    });
}

void TfrmFieldMapping::Collect()
{
    // Cleared before the check, so an inactive dataset gives empty lists rather than old ones.
    FSourceFields.clear();
    FDestFields.clear();
    if (!FMappings->Active())
        return;
    // Comes before the cursor moves, so that no edit is left open when the reading starts.
    FMappings->CheckBrowseMode();
    const TBookmark current = FMappings->GetBookmark();
    {
        const TControlsDisabled disabled(*FMappings);
        FMappings->First();
        while (!FMappings->Eof()) {
            const QString source = FMappings->FieldByName(SourceFieldName)->AsString();
            // Both lists grow together, so equal indexes form a pair. Rows A to X, blank to Y and
            // C to Z give the sources A, C and the destinations X, Z.
            if (!source.isEmpty()) {
                FSourceFields.append(source);
                FDestFields.append(FMappings->FieldByName(DestinationFieldName)->AsString());
            }
            FMappings->Next();
        }
        // There may be no row to return to, for instance when the dataset is empty.
        if (FMappings->BookmarkValid(current))
            FMappings->GotoBookmark(current);
    }
}

void TfrmFieldMapping::ArrangeControls()
{
    IUxGuide &guide = UxGuide();
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    const int marginV = guide.GetSpacingDialogBoxMarginVert();
    const int unrelatedV = guide.GetSpacingUnrelatedControlsVert();
    const int between = guide.GetSpacingBetweenButtonsHorz();
    SetControlMargins(FDescription, marginH, marginV, marginH, 0);
    SetControlMargins(FGrid, marginH, guide.GetSpacingTextLabelVert(), marginH, 0);
    // The button height plus the margins set below, unrelatedV above and marginV beneath, so the
    // buttons get exactly their own height: 23 + 11 + 11 = 45, for example.
    const int bottomHeight = guide.GetCommandButtonHeight() + marginV + unrelatedV;
    SetControlHeight(FBottomPanel, bottomHeight);
    for (TQeltButton *button : {FAutoButton, FClearAllButton, FOkButton, FCancelButton})
        SetControlWidth(button, guide.GetCommandButtonWidth());
    // The gap between two neighbouring buttons is the left margin of the second, so only Clear All
    // and Cancel carry it.
    SetControlMargins(FAutoButton, marginH, unrelatedV, 0, marginV);
    SetControlMargins(FClearAllButton, between, unrelatedV, 0, marginV);
    SetControlMargins(FOkButton, 0, unrelatedV, 0, marginV);
    SetControlMargins(FCancelButton, between, unrelatedV, marginH, marginV);
    // The window manager draws the frame, so it adds nothing to the minimum size here.
    const int minWidth = 4 * guide.GetCommandButtonWidth() + 3 * between + 2 * marginH;
    // The last term reserves room for the grid: with buttons 23 high, 8 * 23 = 184 pixels.
    const int minHeight = FDescription->sizeHint().height() + marginV + bottomHeight + guide.GetSpacingTextLabelVert() +
                          8 * guide.GetCommandButtonHeight();
    setMinimumSize(minWidth, minHeight);
}

void TfrmFieldMapping::showEvent(QShowEvent *event)
{
    setWindowTitle(Localize(QStringLiteral("Field Mapping")));
    ArrangeControls();
    // Covers a form shown without an explicit Prepare. The datasets must be set by then, or
    // Prepare throws.
    if (!FPrepared)
        Prepare();
    TViewForm::showEvent(event);
}

void TfrmFieldMapping::done(int result)
{
    // Collects before the base class ends the dialog, so the lists are ready when ShowModal
    // returns. Any other result leaves them as the last Auto, Clear All or Collect made them.
    if (result == int(TModalResult::mrOk) || ModalResult() == int(TModalResult::mrOk))
        Collect();
    TViewForm::done(result);
}

bool TMapFieldsVcl::DataMapFields(TDataSet *sourceDataSet, TDataSet *destDataSet, QStringList &sourceFields,
                                  QStringList &destFields, const QString &prompt)
{
    TfrmFieldMapping form;
    form.SetDataSets(sourceDataSet, destDataSet);
    form.SetDescription(prompt);
    // Called before showing, so that missing datasets raise the exception here and not inside the
    // show event.
    form.Prepare();
    CentreOnMainForm(&form);
    // Anything but OK empties the caller's lists, so entries passed in do not survive a cancel.
    if (form.ShowModal() != int(TModalResult::mrOk)) {
        sourceFields.clear();
        destFields.clear();
        return false;
    }
    // Collect rebuilds the lists from the rows, so running it again after done does no harm.
    form.Collect();
    sourceFields = form.SourceFields();
    destFields = form.DestFields();
    return true;
}

void RegisterMapFieldsService()
{
    // Ties the dialog to the IMapFields interface, so callers can ask for a field mapping without
    // knowing the form.
    RegisterServiceFactory<TMapFieldsVcl, IMapFields>();
}

} // namespace Tallowin
