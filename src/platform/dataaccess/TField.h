// The field base class: one column of a dataset, reading and writing the active record's value
// through the dataset's field-data contract.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"
#include "values/TFieldType.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

namespace Tallowin {

class TDataSet;

/// A field of a dataset. The dataset owns its fields and hands each one a pointer to itself;
/// a field reads and writes the value of the record the dataset's state designates. Values
/// travel to the dataset in the field's native form, a QVariant of one type per field class
/// (QString for texts and GUIDs, int, qint64, bool, double for floats and day counts, QByteArray
/// for blobs). Used on the dataset's thread.
class TField
{
public:
    explicit TField(TFieldType dataType = TFieldType::ftUnknown);
    virtual ~TField() = default;
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    /// Called by the dataset that takes the field.
    void SetDataSet(TDataSet *dataSet) { FDataSet = dataSet; }

    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name);
    /// Changes whenever any field is renamed or any dataset's field list changes; datasets keep
    /// their name look-ups only while it stays the same.
    static quint64 FieldNamesEpoch() { return NamesEpoch.load(std::memory_order_relaxed); }
    static void FieldNamesChanged();
    /// The label when set, else the field name.
    QString DisplayName() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    const QString &DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind);
    /// 1-based number of the field's definition; 0 for fields without one (calculated fields).
    int FieldNo() const { return FFieldNo; }
    void SetFieldNo(int value) { FFieldNo = value; }
    /// Position in the dataset's field list.
    int Index() const { return FIndex; }
    void SetIndex(int value) { FIndex = value; }
    /// Where the field's value comes from: the column name in its table (for a field renamed in
    /// the result, or "table"."column"); empty when that is the field name itself.
    const QString &Origin() const { return FOrigin; }
    void SetOrigin(const QString &value) { FOrigin = value; }
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &value) { FDisplayFormat = value; }
    const QString &EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &value) { FEditFormat = value; }
    /// Data fields and internal calculated fields keep their values in the record.
    bool IsDataField() const { return FFieldKind == TFieldKind::fkData || FFieldKind == TFieldKind::fkInternalCalc; }
    virtual bool IsBlob() const { return false; }
    /// Whether the field was changed since the last edit began (kept by its dataset's records).
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    // Values of the record the dataset's state designates.
    bool IsNull() const { return GetIsNull(); }
    QVariant Value() const { return GetAsVariant(); }
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    QVariant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const QVariant &value);
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString &value) { SetAsStringValue(value); }
    QString AsWideString() const { return GetAsWideString(); }
    void SetAsWideString(const QString &value) { SetAsWideStringValue(value); }
    qint32 AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(qint32 value) { SetAsIntegerValue(value); }
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(qint64 value) { SetAsLargeIntValue(value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double value) { SetAsFloatValue(value); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
    /// The value as a day count (days since 1899-12-30, the fraction the time of day).
    double AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(double value) { SetAsDateTimeValue(value); }
    QByteArray AsBytes() const { return GetAsBytes(); }
    void SetAsBytes(const QByteArray &value) { SetAsBytesValue(value); }
    /// The edit text and the display text; empty for null.
    QString Text() const;
    QString DisplayText() const;
    void SetText(const QString &value) { SetAsStringValue(value); }
    /// Makes the field null.
    void Clear() { DoClear(); }
    int DataSize() const { return GetDataSize(); }
    /// The stored value before the edit (old-value state) and the edited value (new-value state).
    /// The value in the record before the pending edit, and the one the edit makes.
    QVariant OldValue() const;
    QVariant NewValue() const;

    /// The native value of the designated record; false when it is null or there is no record.
    /// buffer may be null to ask only whether there is a value.
    bool GetData(QVariant *buffer) const;
    /// Writes the native value; null buffer stores null. Requires a write state and a writable field.
    void SetData(const QVariant *buffer);

    /// Told of property changes of the field (Scale, say) by name.
    std::function<void(TField *, const QString &)> OnPropertyChanged;

    /// Where a store of the field's dataset keeps the field's value, as the dataset last found
    /// it: Slot in Store, valid while FieldNamesEpoch is still Epoch. Kept for the dataset's
    /// direct reads and writes; nothing else reads it.
    struct TSlotCache
    {
        const void *Store = nullptr;
        quint64 Epoch = 0;
        int Slot = -1;
    };
    TSlotCache &SlotCache() const { return FSlotCache; }

protected:
    virtual bool GetIsNull() const;
    virtual QVariant GetAsVariant() const;
    virtual QString GetAsString() const;
    virtual QString GetAsWideString() const { return GetAsString(); }
    virtual qint32 GetAsInteger() const;
    virtual qint64 GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual bool GetAsBoolean() const;
    virtual double GetAsDateTime() const;
    virtual QByteArray GetAsBytes() const;
    /// Fills text with the edit (displayText false) or display form of the value.
    virtual void GetText(QString &text, bool displayText) const;
    virtual int GetDataSize() const { return 0; }
    virtual void DoClear() { SetData(nullptr); }
    virtual void SetVariantValue(const QVariant &value);
    virtual void SetAsStringValue(const QString &value);
    virtual void SetAsWideStringValue(const QString &value) { SetAsStringValue(value); }
    virtual void SetAsIntegerValue(qint32 value) { SetVariantValue(value); }
    virtual void SetAsLargeIntValue(qint64 value) { SetVariantValue(value); }
    virtual void SetAsFloatValue(double value) { SetVariantValue(value); }
    virtual void SetAsBooleanValue(bool value) { SetVariantValue(value); }
    virtual void SetAsDateTimeValue(double value) { SetVariantValue(value); }
    virtual void SetAsBytesValue(const QByteArray &value) { SetVariantValue(value); }

    /// Typed writes through the dataset's direct writes (TDataSet::WriteFieldInt64 and the
    /// others), after the checks SetData makes; false when the dataset did not take the write.
    bool WriteInt64Direct(qint64 value);
    bool WriteDoubleDirect(double value);
    bool WriteTextDirect(const QString &value);

    void SetDataType(TFieldType dataType) { FDataType = dataType; }
    void NotifyPropertyChanged(const QString &name);
    /// Raises the conversion error "'<text>' is not a valid <kind> value".
    [[noreturn]] static void ConvertError(const QString &text, const char *kind);
    /// Raises "Cannot access field '<name>' as type <kind>".
    [[noreturn]] void AccessError(const char *kind) const;

private:
    /// The checks SetData makes before it writes, with its errors.
    void CheckWritable() const;
    /// The value with the dataset in that temporary state.
    QVariant ValueInState(TDataSetState state) const;

    static std::atomic<quint64> NamesEpoch;

    TDataSet *FDataSet = nullptr;
    mutable TSlotCache FSlotCache;
    QString FFieldName;
    QString FDisplayLabel;
    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FModified = false;
    TFieldKind FFieldKind = TFieldKind::fkData;
    int FFieldNo = 0;
    int FIndex = -1;
    QString FOrigin;
    QString FDisplayFormat;
    QString FEditFormat;
};

/// Makes a new field object of the class registered for a data type.
using TFieldFactory = std::function<std::unique_ptr<TField>()>;

} // namespace Tallowin
