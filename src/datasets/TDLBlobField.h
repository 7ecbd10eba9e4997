// Blob and memo fields that read and write through the record-bound blob stream and report null
// from the record's has-value bit.
#pragma once

#include "platform/dataaccess/TFieldClasses.h"

namespace Tallowin {

/// The system's binary field (ftBlob and the other binary types). Owned by its dataset.
class TDLBlobField : public TBlobField
{
public:
    explicit TDLBlobField(TFieldType dataType = TFieldType::ftBlob) : TBlobField(dataType) {}

protected:
    bool GetIsNull() const override;
    QVariant GetAsVariant() const override;
    /// The bytes as UTF-16 text, size div 2 characters.
    QString GetAsWideString() const override;
    void DoClear() override;
};

class TDLGraphicField : public TDLBlobField
{
public:
    TDLGraphicField() : TDLBlobField(TFieldType::ftGraphic) {}
};

/// The system's ftMemo field: grids show its text.
class TDLMemoField : public TMemoField
{
public:
    explicit TDLMemoField(TFieldType dataType = TFieldType::ftMemo) : TMemoField(dataType) {}

protected:
    bool GetIsNull() const override;
    QVariant GetAsVariant() const override;
    void GetText(QString &text, bool displayText) const override;
    void DoClear() override;
};

/// The system's ftWideMemo field (UTF-16 bytes): grids show its text.
class TDLWideMemoField : public TWideMemoField
{
public:
    TDLWideMemoField() = default;

protected:
    bool GetIsNull() const override;
    QVariant GetAsVariant() const override;
    QString GetAsWideString() const override;
    void GetText(QString &text, bool displayText) const override;
    void DoClear() override;
};

} // namespace Tallowin
