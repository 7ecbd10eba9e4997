// The kit's own field classes, one per family of data types, and the defaults of the
// process-wide field-class table.
#pragma once

#include "platform/dataaccess/TField.h"

namespace Tallowin {

/// Text; native value QString. Also the base of wide-string and GUID fields.
class TStringField : public TField
{
public:
    explicit TStringField(TFieldType dataType = TFieldType::ftString) : TField(dataType) { SetSize(20); }

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    qint32 GetAsInteger() const override;
    qint64 GetAsLargeInt() const override;
    double GetAsFloat() const override;
    bool GetAsBoolean() const override;
    int GetDataSize() const override { return (Size() + 1) * 2; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsIntegerValue(qint32 value) override { SetAsStringValue(QString::number(value)); }
    void SetAsLargeIntValue(qint64 value) override { SetAsStringValue(QString::number(value)); }
    void SetAsFloatValue(double value) override { SetAsStringValue(QString::number(value, 'g', 15)); }
    void SetAsBooleanValue(bool value) override
    {
        SetAsStringValue(value ? QStringLiteral("True") : QStringLiteral("False"));
    }
};

class TWideStringField : public TStringField
{
public:
    TWideStringField() : TStringField(TFieldType::ftWideString) {}
};

/// A GUID as its braced 38-character text.
class TGuidField : public TStringField
{
public:
    TGuidField() : TStringField(TFieldType::ftGuid) { SetSize(38); }
};

/// 32-bit integers (also small integers, words and auto-increment values); native value int.
class TIntegerField : public TField
{
public:
    explicit TIntegerField(TFieldType dataType = TFieldType::ftInteger) : TField(dataType) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    qint32 GetAsInteger() const override;
    qint64 GetAsLargeInt() const override { return GetAsInteger(); }
    double GetAsFloat() const override { return GetAsInteger(); }
    int GetDataSize() const override { return 4; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsFloatValue(double value) override { SetAsIntegerValue(static_cast<qint32>(qRound64(value))); }
    void SetAsIntegerValue(qint32 value) override;
};

/// 64-bit integers; native value qint64.
class TLargeintField : public TField
{
public:
    TLargeintField() : TField(TFieldType::ftLargeint) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    qint32 GetAsInteger() const override { return static_cast<qint32>(GetAsLargeInt()); }
    qint64 GetAsLargeInt() const override;
    double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
    int GetDataSize() const override { return 8; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsLargeIntValue(qint64 value) override;
    void SetAsIntegerValue(qint32 value) override { SetAsLargeIntValue(value); }
    void SetAsFloatValue(double value) override { SetAsLargeIntValue(qRound64(value)); }
};

/// Booleans; native value bool; text "True" and "False".
class TBooleanField : public TField
{
public:
    TBooleanField() : TField(TFieldType::ftBoolean) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override;
    qint32 GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
    int GetDataSize() const override { return 2; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsBooleanValue(bool value) override;
};

/// Doubles (also BCD values); native value double. Precision is the number of significant
/// digits of the text (15 by default); Currency switches to money formatting.
class TFloatField : public TField
{
public:
    explicit TFloatField(TFieldType dataType = TFieldType::ftFloat) : TField(dataType) {}
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value < 2 ? 15 : value; }
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    double GetAsFloat() const override;
    qint32 GetAsInteger() const override { return static_cast<qint32>(qRound64(GetAsFloat())); }
    qint64 GetAsLargeInt() const override { return qRound64(GetAsFloat()); }
    void GetText(QString &text, bool displayText) const override;
    int GetDataSize() const override { return 8; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsFloatValue(double value) override;
    void SetAsIntegerValue(qint32 value) override { SetAsFloatValue(value); }
    void SetAsLargeIntValue(qint64 value) override { SetAsFloatValue(static_cast<double>(value)); }

private:
    int FPrecision = 15;
    bool FCurrency = false;
};

class TCurrencyField : public TFloatField
{
public:
    TCurrencyField() : TFloatField(TFieldType::ftCurrency) { SetCurrency(true); }
};

/// Date-times as day counts (days since 1899-12-30); native value double. The kit's text is
/// "yyyy-MM-dd hh:mm:ss" (dates and times alone for the date and time types).
class TDateTimeField : public TField
{
public:
    explicit TDateTimeField(TFieldType dataType = TFieldType::ftDateTime) : TField(dataType) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    double GetAsDateTime() const override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void GetText(QString &text, bool displayText) const override;
    int GetDataSize() const override { return 8; }
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsDateTimeValue(double value) override;
    void SetAsFloatValue(double value) override { SetAsDateTimeValue(value); }
};

class TDateField : public TDateTimeField
{
public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}
};

class TTimeField : public TDateTimeField
{
public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}
};

/// Binary values read and written through the dataset's blob stream; native value QByteArray.
class TBlobField : public TField
{
public:
    explicit TBlobField(TFieldType dataType = TFieldType::ftBlob) : TField(dataType) {}
    bool IsBlob() const override { return true; }
    /// The length of the value in bytes.
    qint64 BlobSize() const;

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    QByteArray GetAsBytes() const override;
    void GetText(QString &text, bool displayText) const override;
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
    void SetAsBytesValue(const QByteArray &value) override;
};

/// Text in a blob: UTF-8 bytes.
class TMemoField : public TBlobField
{
public:
    explicit TMemoField(TFieldType dataType = TFieldType::ftMemo) : TBlobField(dataType) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
};

/// Text in a blob: UTF-16LE bytes.
class TWideMemoField : public TBlobField
{
public:
    TWideMemoField() : TBlobField(TFieldType::ftWideMemo) {}

protected:
    QVariant GetAsVariant() const override;
    QString GetAsString() const override;
    void SetAsStringValue(const QString &value) override;
    void SetVariantValue(const QVariant &value) override;
};

class TGraphicField : public TBlobField
{
public:
    TGraphicField() : TBlobField(TFieldType::ftGraphic) {}
};

/// The kit's own factory for a data type (what the field-class table holds at first); null for
/// a type the kit has no field class for.
TFieldFactory DefaultFieldClass(TFieldType dataType);

} // namespace Tallowin
