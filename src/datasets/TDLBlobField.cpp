/*
 * Gives the binary, memo and wide memo fields one shared way to test for null, to clear and to
 * turn bytes into UTF-16 text. The variant getters ask for null first, so a null field yields an
 * invalid QVariant, not an empty value.
 */
#include "datasets/TDLBlobField.h"

#include "datasets/TDLDataSet.h"
#include "values/ByteForms.h"

namespace Tallowin {

namespace {

bool BlobIsNull(const TField *field)
{
    // The cast is null for another dataset class or no dataset; GetData then decides, its false
    // result meaning null.
    if (auto *dataSet = qobject_cast<TDLDataSet *>(field->DataSet()))
        return dataSet->FieldIsNull(const_cast<TField *>(field));
    QVariant value;
    return !field->GetData(&value);
}

void ClearBlob(TField *field)
{
    field->SetData(nullptr);
}

QString BytesAsWideText(const QByteArray &bytes)
{
    // Copies the bytes; the integer division drops an odd last byte, so 5 bytes give 2 characters.
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

bool TDLBlobField::GetIsNull() const
{
    return BlobIsNull(this);
}

QVariant TDLBlobField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(AsBytes());
}

QString TDLBlobField::GetAsWideString() const
{
    return BytesAsWideText(AsBytes());
}

void TDLBlobField::DoClear()
{
    ClearBlob(this);
}

bool TDLMemoField::GetIsNull() const
{
    return BlobIsNull(this);
}

QVariant TDLMemoField::GetAsVariant() const
{
    return IsNull() ? QVariant() : TMemoField::GetAsVariant();
}

void TDLMemoField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    text = AsString();
}

void TDLMemoField::DoClear()
{
    ClearBlob(this);
}

bool TDLWideMemoField::GetIsNull() const
{
    return BlobIsNull(this);
}

QVariant TDLWideMemoField::GetAsVariant() const
{
    return IsNull() ? QVariant() : TWideMemoField::GetAsVariant();
}

QString TDLWideMemoField::GetAsWideString() const
{
    return BytesAsWideText(AsBytes());
}

void TDLWideMemoField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    text = AsWideString();
}

void TDLWideMemoField::DoClear()
{
    ClearBlob(this);
}

} // namespace Tallowin
