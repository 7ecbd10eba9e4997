/*
 * Lays a square edit button over the focused cell of a data grid and opens the editor that fits
 * the cell's field when it is clicked. RefreshColumns drops the cached foreign keys, aligns each
 * column again and repositions the button. ColumnHasEditor decides whether a cell gets the button
 * from the field's type, the process-wide editor table and, last, the foreign keys, which are read
 * from the schema when first asked for. EditFieldValue tests for a foreign key before anything
 * else, and EditForeignKey relies on that test having filled the cache.
 */
#include "tabs/views/TSQLiteDBGrid.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TallowinAssert.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "tabs/DataTools.h"
#include "tabs/views/TfrmTableValueSelector.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/IImageTools.h"
#include "values/views/TfrmBlobView.h"
#include "values/views/TfrmCalcView.h"
#include "values/views/TfrmImageView.h"
#include "values/views/TfrmJsonView.h"
#include "values/views/TfrmMemoView.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace Tallowin {

namespace {

bool IsTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftWideString ||
           type == TFieldType::ftWideMemo;
}

// The numeric types of the text layout (but auto-increment, which no editor changes), and the
// narrower and wider ones the calculator takes too.
bool IsEditorNumericType(TFieldType type)
{
    if (type != TFieldType::ftAutoInc && IsNumericFieldType(type))
        return true;
    // An ftAutoInc field also reaches this switch and gets false from the default case.
    switch (type) {
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return true;
    default:
        return false;
    }
}

// A fixed setting wins over the field's type. Only taDefault leaves the switch, and then a numeric
// field goes right while any other field, or none, goes left.
Qt::Alignment HorizontalFlag(TQeltHorzAlignment alignment, const TField *field)
{
    switch (alignment) {
    case TQeltHorzAlignment::taLeftJustify:
        return Qt::AlignLeft;
    case TQeltHorzAlignment::taRightJustify:
        return Qt::AlignRight;
    case TQeltHorzAlignment::taCenter:
        return Qt::AlignHCenter;
    case TQeltHorzAlignment::taDefault:
        break;
    }
    return field && IsNumericFieldType(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft;
}

Qt::Alignment VerticalFlag(TQeltVertAlignment alignment)
{
    switch (alignment) {
    case TQeltVertAlignment::taTopJustify:
        return Qt::AlignTop;
    case TQeltVertAlignment::taBottomJustify:
        return Qt::AlignBottom;
    case TQeltVertAlignment::taVCenter:
    case TQeltVertAlignment::taVDefault:
        break;
    }
    return Qt::AlignVCenter;
}

} // namespace

TGridValueEditors DefaultGridValueEditors()
{
    TGridValueEditors editors;
    editors.EditText = &TfrmMemoView::EditText;
    // The storage kind travels as an int and EditJson casts it back to the same enum. It is
    // written even when the answer is false, as jfText unless the detection changed it.
    editors.DetectStorage = [](TField *field, TDLSQLiteDatabase *database, int &storage) {
        TJsonFieldStorage detected = TJsonFieldStorage::jfText;
        const bool json = TfrmJsonView::DetectStorage(field, database, detected);
        storage = int(detected);
        return json;
    };
    editors.EditJson = [](TField *field, TDLSQLiteDatabase *database, int storage) {
        TfrmJsonView::EditJson(field, database, TJsonFieldStorage(storage));
    };
    editors.EditNumber = &TfrmCalcView::EditNumber;
    editors.EditImage = &TfrmImageView::EditImage;
    editors.EditBlob = &TfrmBlobView::EditBlob;
    return editors;
}

// Built on the first call and returned by reference, so an assignment through it changes the
// editors for the whole process. An entry may be empty, so test it before calling it.
TGridValueEditors &GridValueEditors()
{
    static TGridValueEditors editors = DefaultGridValueEditors();
    return editors;
}

bool IsNumericField(const TField *field)
{
    return TfrmCalcView::IsNumericField(field);
}

// The returned reference is to one static, so assigning through it replaces the chooser for all
// grids at once. The chooser receives the current value, may overwrite it in place, and returns
// true when it should be stored.
std::function<bool(TDLSQLiteDatabase *, const QString &, QVariant &, const QString &)> &
TSQLiteDBGrid::ForeignKeySelector()
{
    static std::function<bool(TDLSQLiteDatabase *, const QString &, QVariant &, const QString &)> selector =
        &TfrmTableValueSelector::SelectTableValue;
    return selector;
}

TSQLiteDBGrid::TSQLiteDBGrid(QWidget *parent) : TQeltDBGrid(parent)
{
    // As a child of the viewport, the button shares the coordinates that visualRect returns, so
    // PlaceEditButton needs no mapping.
    FEditButton = new QToolButton(View()->viewport());
    FEditButton->setObjectName(QStringLiteral("EditButton"));
    FEditButton->setText(QStringLiteral("\u2026"));
    // Without this a click would move the keyboard focus from the grid to the button.
    FEditButton->setFocusPolicy(Qt::NoFocus);
    FEditButton->hide();
    connect(FEditButton, &QToolButton::clicked, this, [this] {
        // The filter row keeps its own keys and clicks.
        if (!IsFilterRowFocused())
            EditFieldValue(SelectedField());
    });
    // This is tied to the selection model the view has now; a later setModel on the view creates
    // another one, which would need its own connection.
    connect(View()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { PlaceEditButton(); });
    connect(View()->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditButton(); });
    connect(View()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditButton(); });
    connect(Model(), &TDataSetTableModel::WindowRead, this, [this] { PlaceEditButton(); });
}

TSQLiteDBGrid::~TSQLiteDBGrid() = default;

void TSQLiteDBGrid::SetShowEditButtons(bool value)
{
    // RefreshColumns also discards the foreign-key cache, so an unchanged value stops here and
    // spares a reload.
    if (value == FShowEditButtons)
        return;
    FShowEditButtons = value;
    RefreshColumns();
}

void TSQLiteDBGrid::SetMetadataList(TMetadataList *value)
{
    FMetadataList = value;
    // Only marks the keys as stale; the new list is read at the next call of ForeignKeys.
    FForeignKeysInitialized = false;
}

void TSQLiteDBGrid::SetVertAlignment(TQeltVertAlignment value)
{
    if (value == FVertAlignment)
        return;
    FVertAlignment = value;
    RefreshColumns();
}

void TSQLiteDBGrid::SetHorzAlignment(TQeltHorzAlignment value)
{
    if (value == FHorzAlignment)
        return;
    FHorzAlignment = value;
    RefreshColumns();
}

void TSQLiteDBGrid::InitColumnProperties(int column)
{
    TQeltDBGrid::InitColumnProperties(column);
    TField *field = Model()->ColumnField(column);
    if (!field)
        return;
    // The alignment is stored under the field's name, with one horizontal and one vertical flag
    // combined.
    Model()->SetColumnAlignment(field->FieldName(),
                                HorizontalFlag(FHorzAlignment, field) | VerticalFlag(FVertAlignment));
}

void TSQLiteDBGrid::RefreshColumns()
{
    TQeltDBGrid::RefreshColumns();
    // Must come before PlaceEditButton, which may ask for the foreign keys and would otherwise get
    // those of the previous layout.
    FForeignKeysInitialized = false;
    ConfigureView();
    for (int column = 0; column < Model()->columnCount(); ++column)
        InitColumnProperties(column);
    PlaceEditButton();
}

bool TSQLiteDBGrid::HasEditButton(int column) const
{
    if (!FShowEditButtons)
        return false;
    // A negative column stands for no particular column, so the setting alone answers. The cast is
    // needed because ColumnHasEditor may load the foreign keys.
    return column < 0 || const_cast<TSQLiteDBGrid *>(this)->ColumnHasEditor(column);
}

void TSQLiteDBGrid::ConfigureView()
{
    TQeltDBGrid::ConfigureView();
    // Only hides the button; showing it is left to PlaceEditButton, which knows the current cell.
    if (FEditButton && !FShowEditButtons)
        FEditButton->hide();
}

const std::vector<TForeignKeyData> &TSQLiteDBGrid::ForeignKeys()
{
    if (!FForeignKeysInitialized)
        LoadForeignKeys();
    return FForeignKeys;
}

void TSQLiteDBGrid::LoadForeignKeys()
{
    // A partial list counts as loaded, so a failing schema is not asked again before the next
    // relayout.
    const auto done = qScopeGuard([this] { FForeignKeysInitialized = true; });
    auto *dataSet = dynamic_cast<TDLSQLDataSet *>(DataSet());
    // The list is held by a QPointer, so it also reads as null once the list has been destroyed.
    if (!FMetadataList || !dataSet)
        return;
    FForeignKeys.clear();
    // What was read before a failure stays.
    RunSwallowingFailure([&] {
        const TTableInfoRecs &tables = dataSet->TableInfoRecs();
        // Leaves only the lambda. A result over two joined tables, or over none, ends with an
        // empty key list.
        if (tables.size() != 1)
            return;
        const QString tableName = QuoteObjectNameIfNeeded(tables.first().DatabaseName, tables.first().TableName);
        for (int m = 0; m < FMetadataList->Count(); ++m) {
            TDLSQLiteMetadata *metadata = FMetadataList->Items(m);
            // The list can hold several databases, and a table of the same name in another one
            // must not lend its keys to this result.
            if (metadata->Database() != dataSet->Database())
                continue;
            auto *table = dynamic_cast<TSQLiteTableInfo *>(metadata->FindObject(tableName));
            if (!table || !table->ForeignKeys())
                continue;
            TSQLiteForeignKeyInfoList *keys = table->ForeignKeys();
            for (int k = 0; k < keys->Count(); ++k) {
                TSQLiteForeignKeyInfo *key = keys->Items(k);
                FForeignKeys.push_back(
                    TForeignKeyData{key->ChildKey(), key->ParentTableName().Value, key->ParentKey()});
            }
        }
    });
}

// Translates a result field's name into the table's column name, since foreign keys are declared
// on the latter. The record is found by OriginalFieldName and its FieldName is returned; with no
// match the result is empty, which callers take as "not a table column".
QString TSQLiteDBGrid::TableColumnOf(TField *field) const
{
    auto *dataSet = dynamic_cast<TDLSQLDataSet *>(field->DataSet());
    if (!dataSet)
        return QString();
    for (const TFieldInfoRec &record : dataSet->FieldInfoRecs()) {
        if (SameIdentifier(record.OriginalFieldName, field->FieldName()))
            return record.FieldName;
    }
    return QString();
}

bool TSQLiteDBGrid::IsForeignKeyField(TField *field)
{
    if (!field)
        return false;
    const std::vector<TForeignKeyData> &keys = ForeignKeys();
    if (keys.empty() || !dynamic_cast<TDLSQLDataSet *>(field->DataSet()))
        return false;
    const QString column = TableColumnOf(field);
    if (column.isEmpty())
        return false;
    // Composite keys are left out: a key over (a, b) makes neither a nor b a lookup column,
    // because a single chosen value could not fill both.
    return std::any_of(keys.begin(), keys.end(), [&](const TForeignKeyData &key) {
        return key.ChildColumns.size() == 1 && SameIdentifier(key.ChildColumns.first(), column);
    });
}

bool TSQLiteDBGrid::ColumnHasEditor(int column)
{
    TField *field = Model()->ColumnField(column);
    if (!field || !field->DataSet() || !field->DataSet()->CanModify())
        return false;
    const TGridValueEditors &editors = GridValueEditors();
    const TFieldType type = field->DataType();
    if (IsTextType(type) && editors.EditText)
        return true;
    if ((type == TFieldType::ftBlob || type == TFieldType::ftGraphic) && editors.EditBlob)
        return true;
    if (IsNumericField(field) && editors.EditNumber)
        return true;
    // Asked last, so a column already accepted by its type does not trigger loading the schema.
    return IsForeignKeyField(field);
}

bool TSQLiteDBGrid::UsesButtonNumberEditor(int column)
{
    TField *field = Model()->ColumnField(column);
    return field && (IsForeignKeyField(field) || IsNumericField(field));
}

void TSQLiteDBGrid::EditFieldValue(TField *field)
{
    if (!field)
        return;
    // Comes before the type tests, so an integer column that refers to another table opens the
    // parent's rows and not the calculator. The call also loads the keys that EditForeignKey
    // needs.
    if (IsForeignKeyField(field)) {
        EditForeignKey(field);
        return;
    }
    const TGridValueEditors &editors = GridValueEditors();
    auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(field->DataSet());
    TDLSQLiteDatabase *database = sqlDataSet ? sqlDataSet->Database() : nullptr;
    const auto detectJson = [&](int &storage) {
        // A non-null database implies a non-null sqlDataSet, which the next steps use unchecked.
        if (field->IsNull() || !database || !editors.DetectStorage)
            return false;
        // The full value is requested before its content is examined, except while a row is being
        // inserted.
        if (field->DataSet()->State() != TDataSetState::dsInsert)
            sqlDataSet->RequestFullData(field);
        return editors.DetectStorage(field, database, storage);
    };
    const TFieldType type = field->DataType();
    int storage = 0;
    if (IsTextType(type)) {
        if (detectJson(storage) && editors.EditJson)
            editors.EditJson(field, database, storage);
        else if (editors.EditText)
            editors.EditText(field);
    } else if (IsEditorNumericType(type)) {
        if (IsNumericField(field) && editors.EditNumber)
            editors.EditNumber(field);
    } else if (type == TFieldType::ftBlob) {
        auto *dlDataSet = dynamic_cast<TDLDataSet *>(field->DataSet());
        if (!(dlDataSet && field->DataSet()->State() == TDataSetState::dsInsert) && dlDataSet)
            dlDataSet->RequestFullData(field);
        // The order matters for blobs: a supported image wins over JSON, and the binary editor
        // takes what neither recognises.
        if (ImageTools().IsSupportedImage(field) && editors.EditImage)
            editors.EditImage(field);
        else if (detectJson(storage) && editors.EditJson)
            editors.EditJson(field, database, storage);
        else if (editors.EditBlob)
            editors.EditBlob(field);
    } else if (type == TFieldType::ftGraphic && editors.EditImage)
        editors.EditImage(field);
}

void TSQLiteDBGrid::EditForeignKey(TField *field)
{
    // This method reads FForeignKeys directly and never loads it, so IsForeignKeyField or
    // ForeignKeys has to run first.
    TALLOWIN_ASSERT(FForeignKeysInitialized, return );
    auto *dataSet = dynamic_cast<TDLSQLDataSet *>(field->DataSet());
    const QString column = TableColumnOf(field);
    if (!dataSet || column.isEmpty())
        return;
    for (const TForeignKeyData &key : FForeignKeys) {
        if (key.ChildColumns.size() != 1 || !SameIdentifier(key.ChildColumns.first(), column))
            continue;
        QVariant value = field->IsNull() ? QVariant() : field->AsVariant();
        // A key that names no parent columns passes an empty field name to the selector.
        const QString parentColumn = key.ParentColumns.isEmpty() ? QString() : key.ParentColumns.first();
        if (ForeignKeySelector()(dataSet->Database(), key.ParentTable, value, parentColumn)) {
            // The dataset must be in edit mode before the field accepts a value. Nothing is posted
            // here, so the user can still cancel.
            dataSet->Edit();
            field->SetValue(value);
        }
        // The first matching key decides, even when the selection was cancelled; a second key on
        // the same column is not offered.
        return;
    }
}

// Can be called at any time: it works out visibility and position afresh from the current cell, so
// the signal handlers need to pass nothing.
void TSQLiteDBGrid::PlaceEditButton()
{
    if (!FEditButton)
        return;
    const QModelIndex current = View()->currentIndex();
    if (!FShowEditButtons || !current.isValid() || !ColumnHasEditor(current.column())) {
        FEditButton->hide();
        return;
    }
    const QRect cell = View()->visualRect(current);
    const int size = cell.height();
    // QRect::right() is the last pixel inside the cell, hence the + 1. A cell at x 100, 80 wide
    // and 20 high, has right() 179, so the button starts at 160 and covers 160 to 179.
    FEditButton->setGeometry(cell.right() - size + 1, cell.top(), size, size);
    FEditButton->show();
    FEditButton->raise();
}

} // namespace Tallowin
