// The record of every dataset over a SQLite connection: beside each field's bytes, the SQLite
// storage class the value came with, conversions between what is stored and what the field
// type needs, and the suspicious-value test.
#pragma once

#include "datasets/TDLRecData.h"
#include "values/TFieldType.h"

#include <QStringConverter>

#include <optional>
#include <typeinfo>

namespace Tallowin {

/// Stored bytes per class: INTEGER 8 little-endian bytes, FLOAT the 8 bytes of the double,
/// TEXT UTF-16LE code units, BLOB the bytes, NULL no value. Created by its store (through
/// SQLiteRecDataClass()) and owned like every TDLRecData; used on the dataset's thread.
class TDLSQLiteRecData : public TDLRecData
{
public:
    /// The engine's storage classes (sqlite3_column_type); 0 only before Init.
    static constexpr int ClassInteger = 1;
    static constexpr int ClassFloat = 2;
    static constexpr int ClassText = 3;
    static constexpr int ClassBlob = 4;
    static constexpr int ClassNull = 5;

    TDLSQLiteRecData(TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass);

    /// The connection's text encoding for native access; empty when none.
    const std::optional<QStringConverter::Encoding> &Encoding() const { return FEncoding; }
    void SetEncoding(std::optional<QStringConverter::Encoding> value) { FEncoding = value; }
    int GetStorageClass(const TField *field) const;
    void SetStorageClass(const TField *field, int value);
    /// By slot, for loaders.
    int StorageClassAt(int slot) const { return TagAt(slot); }
    void SetStorageClassAt(int slot, int value) { SetTagAt(slot, static_cast<quint8>(value)); }

    /// The class a value of the field type is written with: INTEGER for booleans and 64-bit
    /// integers, FLOAT for floats and currency, BLOB for blobs, graphics and GUIDs, else TEXT.
    static int DefaultStorageClass(TFieldType dataType);

    void SetIndex(qint64 value) override;
    void CopyField(const TDLRecData &source, const TField *field, const TField *sourceField) override;
    QByteArray GetNativeData(const TField *field) const override;
    void SetNativeData(const TField *field, const QByteArray &bytes) override;
    void Init() override;
    /// Also forgets the encoding.
    void ResetForRefill() override;
    void Assign(const TDLRecData &source) override;
    /// Converts what is stored to the field type's value; memo fields raise EDatabaseError.
    bool GetField(const TField *field, QVariant *buffer) const override;
    /// Dates and GUIDs are written as the storage settings choose; others with their default class.
    void SetField(const TField *field, const QVariant *buffer) override;
    /// Memo fields show INTEGER and FLOAT values as text.
    QByteArray GetBlobData(const TField *field) const override;
    bool HeldTextIsBlobText(int slot) const override;
    void SetBlobData(const TField *field, const QByteArray &bytes) override;

    /// The value as stored: qint64, double, QString, QByteArray, or an invalid variant (NULL).
    QVariant GetActualValue(const TField *field) const { return GetActualValueAt(field, SlotOf(field)); }
    /// The same for the field's slot (SlotOf).
    QVariant GetActualValueAt(const TField *field, int slot) const;
    /// The storage class does not fit the field type.
    bool IsSuspicious(const TField *field) const;

private:
    class TStoredView;

    qint64 StoredInteger(const QByteArray &bytes) const;
    double StoredFloat(const QByteArray &bytes) const;
    QString StoredAsText(int storageClass, const QByteArray &bytes) const;

    std::optional<QStringConverter::Encoding> FEncoding;
};

/// The factory of TDLSQLiteRecData records, the record class of SQLite datasets.
TRecDataFactory SQLiteRecDataClass();

/// The record as a SQLite record (null for any other record or none); a record of exactly this
/// class, the common case, is told by its type alone.
inline const TDLSQLiteRecData *AsSQLiteRecData(const TDLRecData *record)
{
    if (record && typeid(*record) == typeid(TDLSQLiteRecData))
        return static_cast<const TDLSQLiteRecData *>(record);
    return dynamic_cast<const TDLSQLiteRecData *>(record);
}

inline TDLSQLiteRecData *AsSQLiteRecData(TDLRecData *record)
{
    return const_cast<TDLSQLiteRecData *>(AsSQLiteRecData(static_cast<const TDLRecData *>(record)));
}

/// A double in the general format with 15 significant digits and the user's decimal separator.
QString SQLiteFloatToText(double value);

} // namespace Tallowin
