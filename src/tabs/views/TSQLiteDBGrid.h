// The data grid of the product's result and table views: cell alignment by setting and by field
// type, an edit button on the columns that have a value editor, and foreign-key lookups.
#pragma once

#include "schema/TMetadataList.h"
#include "ui/UISettingsTypes.h"
#include "ui/views/TQeltDBGrid.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QToolButton;

namespace Tallowin {

class TDLSQLiteDatabase;
class TField;

/// One foreign key of the table behind a grid's result. A value.
struct TForeignKeyData
{
    QStringList ChildColumns;
    QString ParentTable;
    QStringList ParentColumns;
};

/// The value editors a column's edit button opens (DefaultGridValueEditors until replaced);
/// a type without its editor gets no edit button. Process-wide, main thread.
struct TGridValueEditors
{
    /// Text and memo fields (the text editor).
    std::function<void(TField *field)> EditText;
    /// Whether the field holds JSON (storage: text or JSONB), and its editor.
    std::function<bool(TField *field, TDLSQLiteDatabase *database, int &storage)> DetectStorage;
    std::function<void(TField *field, TDLSQLiteDatabase *database, int storage)> EditJson;
    /// Editable numeric fields (the calculator).
    std::function<void(TField *field)> EditNumber;
    /// Images and other binary values (the image and hex editors).
    std::function<void(TField *field)> EditImage;
    std::function<void(TField *field)> EditBlob;
};
TGridValueEditors &GridValueEditors();
/// The product's editors: text, JSON, number, image and binary (the hex editor).
TGridValueEditors DefaultGridValueEditors();

/// A numeric field the user may change.
bool IsNumericField(const TField *field);

/// The grid. Foreign keys come from the open-database list (MetadataList) for results of one
/// table and are reloaded on the first question after each relayout. A QWidget owned by its
/// parent; main thread.
class TSQLiteDBGrid : public TQeltDBGrid
{
    Q_OBJECT
    Q_PROPERTY(bool ShowEditButtons READ ShowEditButtons WRITE SetShowEditButtons)
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList WRITE SetMetadataList)
    Q_PROPERTY(Tallowin::UITypes::TQeltVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment)
    Q_PROPERTY(Tallowin::UITypes::TQeltHorzAlignment HorzAlignment READ HorzAlignment WRITE SetHorzAlignment)

public:
    explicit TSQLiteDBGrid(QWidget *parent = nullptr);
    ~TSQLiteDBGrid() override;

    bool ShowEditButtons() const { return FShowEditButtons; }
    void SetShowEditButtons(bool value);
    TMetadataList *MetadataList() const { return FMetadataList.data(); }
    void SetMetadataList(TMetadataList *value);
    TQeltVertAlignment VertAlignment() const { return FVertAlignment; }
    void SetVertAlignment(TQeltVertAlignment value);
    TQeltHorzAlignment HorzAlignment() const { return FHorzAlignment; }
    void SetHorzAlignment(TQeltHorzAlignment value);

    /// The foreign keys of the result's table (loaded on first need).
    const std::vector<TForeignKeyData> &ForeignKeys();
    /// The field is the single child column of a foreign key.
    bool IsForeignKeyField(TField *field);
    /// The column's field can be changed through an editor.
    bool ColumnHasEditor(int column);
    /// Opens the editor that fits the field.
    void EditFieldValue(TField *field);
    /// Offers the parent table's rows for a foreign-key column; a chosen different value goes
    /// into the field (the record stays in edit mode).
    void EditForeignKey(TField *field);
    /// Floating-point and 64-bit integer columns get the number editor with a button.
    bool UsesButtonNumberEditor(int column);
    /// The edit button of the focused cell (hidden when the cell has no editor).
    QToolButton *EditButton() const { return FEditButton; }
    /// Chooses a foreign key's parent row (the table value selector unless replaced).
    static std::function<bool(TDLSQLiteDatabase *database, const QString &tableName, QVariant &value,
                              const QString &fieldName)> &
    ForeignKeySelector();

protected:
    void InitColumnProperties(int column) override;
    void RefreshColumns() override;
    bool HasEditButton(int column) const override;
    void ConfigureView() override;

private:
    void LoadForeignKeys();
    QString TableColumnOf(TField *field) const;
    void PlaceEditButton();

    bool FShowEditButtons = false;
    std::vector<TForeignKeyData> FForeignKeys;
    bool FForeignKeysInitialized = false;
    QPointer<TMetadataList> FMetadataList; // not owned
    TQeltVertAlignment FVertAlignment = TQeltVertAlignment::taVDefault;
    TQeltHorzAlignment FHorzAlignment = TQeltHorzAlignment::taDefault;
    QToolButton *FEditButton = nullptr; // the view's viewport's child
};

} // namespace Tallowin
