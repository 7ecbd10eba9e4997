/*
 * Gives fields their common behaviour over the owning dataset, which holds the values. Reads go
 * through GetData to the record that the dataset's current state designates; writes pass
 * CheckWritable before they reach the dataset. The typed getters and setters here throw through
 * AccessError, so a field class supports just the types it overrides.
 */
#include "platform/dataaccess/TField.h"

#include "platform/dataaccess/TDataSet.h"

#include <QScopeGuard>

#include <atomic>

namespace Tallowin {

// Shared by the fields of all datasets: one rename outdates every cached name look-up. It starts
// at 1 while a dataset's FFieldLookupEpoch starts at 0, so a new dataset's cache counts as stale.
std::atomic<quint64> TField::NamesEpoch{1};

TField::TField(TFieldType dataType) : FDataType(dataType) {}

void TField::SetFieldName(const QString &name)
{
    FFieldName = name;
    FieldNamesChanged();
}

void TField::FieldNamesChanged()
{
    NamesEpoch.fetch_add(1, std::memory_order_relaxed);
}

void TField::SetFieldKind(TFieldKind kind)
{
    FFieldKind = kind;
    if (FDataSet)
        FDataSet->FieldKindChanged();
}

void TField::SetAsVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        Clear();
    else
        SetVariantValue(value);
}

QString TField::Text() const
{
    QString text;
    GetText(text, false);
    return text;
}

QString TField::DisplayText() const
{
    QString text;
    GetText(text, true);
    return text;
}

QVariant TField::OldValue() const
{
    return ValueInState(TDataSetState::dsOldValue);
}

QVariant TField::NewValue() const
{
    return ValueInState(TDataSetState::dsNewValue);
}

QVariant TField::ValueInState(TDataSetState state) const
{
    if (!FDataSet)
        return {};
    // The dataset reads the record of that state for the call only.
    const auto restore = qScopeGuard([dataSet = FDataSet, old = FDataSet->State()] { dataSet->RestoreState(old); });
    FDataSet->SetTempState(state);
    return GetAsVariant();
}

bool TField::GetData(QVariant *buffer) const
{
    // A null buffer asks only whether there is a value, as GetIsNull does. Without a dataset the
    // answer is false, so the field reads as null.
    return FDataSet && FDataSet->GetFieldData(const_cast<TField *>(this), buffer);
}

void TField::CheckWritable() const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    const TDataSetState state = FDataSet->State();
    // Fields that are not data fields skip this state check, and the read-only check below applies
    // in edit and insert state only.
    if (IsDataField() && !IsWriteState(state))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (FReadOnly && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert))
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()));
}

void TField::SetData(const QVariant *buffer)
{
    CheckWritable();
    FDataSet->SetFieldData(this, buffer);
}

namespace {

// The common case of CheckWritable: a writable field of a dataset in insert or edit state.
bool PlainlyWritable(const TDataSet *dataSet, bool readOnly)
{
    if (dataSet == nullptr || readOnly)
        return false;
    const TDataSetState state = dataSet->State();
    return state == TDataSetState::dsInsert || state == TDataSetState::dsEdit;
}

} // namespace

bool TField::WriteInt64Direct(qint64 value)
{
    // A false answer is no refusal yet: CheckWritable then throws or lets the write pass. It
    // throws for a missing dataset, so FDataSet is not null below.
    if (!PlainlyWritable(FDataSet, FReadOnly))
        CheckWritable();
    return FDataSet->WriteFieldInt64(this, value);
}

bool TField::WriteDoubleDirect(double value)
{
    if (!PlainlyWritable(FDataSet, FReadOnly))
        CheckWritable();
    return FDataSet->WriteFieldDouble(this, value);
}

bool TField::WriteTextDirect(const QString &value)
{
    if (!PlainlyWritable(FDataSet, FReadOnly))
        CheckWritable();
    return FDataSet->WriteFieldText(this, value);
}

bool TField::GetIsNull() const
{
    return !GetData(nullptr);
}

QVariant TField::GetAsVariant() const
{
    QVariant value;
    // Null comes back as an invalid variant, which GetAsString turns into an empty string.
    return GetData(&value) ? value : QVariant();
}

QString TField::GetAsString() const
{
    return GetAsVariant().toString();
}

qint32 TField::GetAsInteger() const
{
    AccessError("Integer");
}

qint64 TField::GetAsLargeInt() const
{
    AccessError("LargeInt");
}

double TField::GetAsFloat() const
{
    AccessError("Float");
}

bool TField::GetAsBoolean() const
{
    AccessError("Boolean");
}

double TField::GetAsDateTime() const
{
    AccessError("DateTime");
}

QByteArray TField::GetAsBytes() const
{
    // Null and an empty value both give an empty array; GetIsNull tells them apart. Values other
    // than byte arrays go through their text, so the integer 12 gives the two bytes of "12".
    QVariant value;
    if (!GetData(&value))
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

void TField::GetText(QString &text, bool displayText) const
{
    // Text and DisplayText are therefore equal until a field class overrides GetText.
    Q_UNUSED(displayText);
    text = GetAsString();
}

void TField::SetVariantValue(const QVariant &value)
{
    Q_UNUSED(value);
    AccessError("Variant");
}

void TField::SetAsStringValue(const QString &value)
{
    Q_UNUSED(value);
    AccessError("String");
}

void TField::NotifyPropertyChanged(const QString &name)
{
    if (OnPropertyChanged)
        OnPropertyChanged(this, name);
}

void TField::ConvertError(const QString &text, const char *kind)
{
    // Both arguments go into one arg call, so a "%2" inside the user's text stays as it is;
    // chained calls would replace it.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QString::fromLatin1(kind)));
}

void TField::AccessError(const char *kind) const
{
    throw EDatabaseError(
        QStringLiteral("Cannot access field '%1' as type %2").arg(DisplayName(), QString::fromLatin1(kind)));
}

} // namespace Tallowin
