// One column of a table or view in the engine-neutral schema model.
#pragma once

#include "schema/TCloneableItem.h"

namespace Tallowin {

/// A column. Size, precision and scale are texts as written in the declared type (empty when
/// absent). Renaming calls OnRename (the table's handler) before "FieldName" is announced.
/// Owned by its table's or view's column list; main thread only.
class TBaseFieldInfo : public TCloneableItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString SQLType READ SQLType WRITE SetSQLType)
    Q_PROPERTY(QString Size READ Size WRITE SetSize)
    Q_PROPERTY(QString Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(QString Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool PKDisplay READ PKDisplay WRITE SetPKDisplay)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(bool NotNull READ NotNull WRITE SetNotNull)
public:
    Q_INVOKABLE explicit TBaseFieldInfo(QObject *parent = nullptr) : TCloneableItem(parent) {}

    TIdentString FieldName() const { return FFieldName; }
    /// On a change: stores the name, calls DoRename (old, new), then announces "FieldName".
    void SetFieldName(const TIdentString &value);
    QString SQLType() const { return FSQLType; }
    void SetSQLType(const QString &value) { SetAndAnnounce(FSQLType, value, QStringLiteral("SQLType")); }
    QString Size() const { return FSize; }
    void SetSize(const QString &value) { SetAndAnnounce(FSize, value, QStringLiteral("Size")); }
    QString Precision() const { return FPrecision; }
    void SetPrecision(const QString &value) { SetAndAnnounce(FPrecision, value, QStringLiteral("Precision")); }
    QString Scale() const { return FScale; }
    void SetScale(const QString &value) { SetAndAnnounce(FScale, value, QStringLiteral("Scale")); }
    /// The column takes part in the primary key (for display); a plain field.
    bool PKDisplay() const { return FPKDisplay; }
    void SetPKDisplay(bool value) { FPKDisplay = value; }
    QString DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString &value) { SetAndAnnounce(FDefaultValue, value, QStringLiteral("DefaultValue")); }
    bool NotNull() const { return FNotNull; }
    void SetNotNull(bool value) { SetAndAnnounce(FNotNull, value, QStringLiteral("NotNull")); }

    /// SQLType, then "(" Size [", " Scale] ")" when Size is given; Precision takes no part.
    QString FullSQLType() const;
    const TRenameEvent &OnRename() const { return FOnRename; }
    void SetOnRename(const TRenameEvent &value) { FOnRename = value; }

protected:
    /// Calls OnRename with this column as sender when one is assigned.
    virtual void DoRename(const QString &oldName, const QString &newName);

private:
    TIdentString FFieldName;
    QString FSQLType;
    QString FSize;
    QString FPrecision;
    QString FScale;
    QString FDefaultValue;
    bool FNotNull = false;
    TRenameEvent FOnRename;
    bool FPKDisplay = false;
};

/// The columns of a table or view.
class TBaseFieldInfoList : public TQeltObjectList<TBaseFieldInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseFieldInfoList(QObject *parent = nullptr) : TQeltObjectList<TBaseFieldInfo>(parent) {}
};

} // namespace Tallowin
