// The values of the record being exported, each read from the dataset once however many formats
// write it: the grid copy feeds six writers from one walk, and each would otherwise ask the
// dataset for every value again.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace Tallowin {

class TDataSet;
class TDLDataSet;
class TDLSQLDataSet;
class TField;

/// A memo of the current record's field reads, by the field's position in the export's field
/// list. NewRecord forgets them all (O(1)); every answer is the one the dataset or field gives
/// on the first question of the record. Not owned by any one writer: the export loop calls
/// NewRecord before each record, and the writers of one walk share the object. Main thread only.
class TExportFieldValues
{
public:
    /// A new export over dataSet (may be null): everything read before is forgotten.
    void Reset(TDataSet *dataSet);
    /// The next record: everything read before is forgotten.
    void NewRecord() { ++FGeneration; }

    bool IsNull(size_t index, TField *field);
    /// TDLDataSet::SuspiciousValueAsBytes; bytes valid until the next record.
    bool SuspiciousBytes(size_t index, TField *field, const QByteArray *&bytes);
    /// TDLDataSet::SuspiciousValueAsText.
    bool SuspiciousText(size_t index, TField *field, const QString *&text);
    /// TDLDataSet::SuspiciousValueAsVariant.
    bool SuspiciousVariant(size_t index, TField *field, const QVariant *&value);
    const QString &AsString(size_t index, TField *field);
    double AsFloat(size_t index, TField *field);
    /// ExportValues::AppendShortestDouble of AsFloat.
    const QString &ShortestDoubleText(size_t index, TField *field);
    qint64 AsLargeInt(size_t index, TField *field);
    /// The whole value after TDLDataSet::RequestFullData, and whether the field is NULL then.
    const QByteArray &FullBytes(size_t index, TField *field, bool &isNull);

private:
    enum TKnown : quint16 {
        KnownNull = 1,
        KnownStorageClass = 2,
        KnownBytes = 4,
        KnownText = 8,
        KnownVariant = 16,
        KnownString = 32,
        KnownFloat = 64,
        KnownLargeInt = 128,
        KnownFullBytes = 256,
        KnownDoubleText = 512,
    };
    struct TSlot
    {
        TField *Field = nullptr;
        quint64 Generation = 0;
        quint16 Known = 0;
        bool Null = false;
        bool StorageClass = false;
        bool HasBytes = false;
        bool HasText = false;
        bool HasVariant = false;
        bool FullNull = false;
        double Float = 0;
        qint64 LargeInt = 0;
        QByteArray Bytes;
        QString Text;
        QVariant Variant;
        QString String;
        QByteArray FullBytes;
        QString DoubleText;
    };
    /// The slot of the field for this record; a field other than the one the slot held starts
    /// it afresh.
    TSlot &Slot(size_t index, TField *field)
    {
        if (index < FSlots.size()) [[likely]] {
            TSlot &slot = FSlots[index];
            if (slot.Generation == FGeneration && slot.Field == field) [[likely]]
                return slot;
        }
        return FreshSlot(index, field);
    }
    TSlot &FreshSlot(size_t index, TField *field);
    /// Whether the dataset may report a value against its column's type: false only when an
    /// SQL dataset says the value is shown by its field, which rules every Suspicious* answer
    /// out without asking for each.
    bool MayBeSuspicious(TSlot &slot, TField *field);
    /// One of the Suspicious* answers of the dataset, asked once per record.
    template <class T>
    bool Suspicious(size_t index, TField *field, quint16 known, bool TSlot::*has, T TSlot::*value,
                    bool (TDLDataSet::*ask)(TField *, T &), const T *&answer);

    TDLDataSet *FDL = nullptr;
    TDLSQLDataSet *FSQL = nullptr;
    quint64 FGeneration = 1;
    std::vector<TSlot> FSlots;
};

} // namespace Tallowin
