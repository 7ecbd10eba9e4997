// Text fields that read their values straight from the record store, so that an empty text is a
// value and a text longer than the declared size is read and kept whole.
#pragma once

#include "platform/dataaccess/TFieldClasses.h"

namespace Tallowin {

/// The system's ftString field. Owned by its dataset; used on the dataset's thread.
class TDLStringField : public TStringField
{
public:
    TDLStringField() = default;

protected:
    explicit TDLStringField(TFieldType dataType) : TStringField(dataType) {}
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    int GetDataSize() const override;
    void SetAsStringValue(const QString &value) override;
};

/// The system's ftWideString field. Assigned texts are kept whole: SQLite keeps the whole text,
/// so an edit never cuts characters the user did not touch.
class TDLWideStringField : public TDLStringField
{
public:
    TDLWideStringField() : TDLStringField(TFieldType::ftWideString) {}

protected:
    void SetAsWideStringValue(const QString &value) override { SetAsStringValue(value); }
};

} // namespace Tallowin
