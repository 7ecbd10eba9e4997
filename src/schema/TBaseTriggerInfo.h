// A trigger in the engine-neutral schema model.
#pragma once

#include "schema/TMetadataBaseItem.h"

namespace Tallowin {

/// A trigger of a table or view. Owned by its container's trigger list; main thread only.
class TBaseTriggerInfo : public TMetadataBaseItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString TriggerName READ TriggerName WRITE SetTriggerName)
    Q_PROPERTY(bool IsTemporary READ IsTemporary WRITE SetIsTemporary)
public:
    Q_INVOKABLE explicit TBaseTriggerInfo(QObject *parent = nullptr) : TMetadataBaseItem(parent) {}

    TIdentString TriggerName() const { return FTriggerName; }
    void SetTriggerName(const TIdentString &value)
    {
        SetAndAnnounce(FTriggerName, value, QStringLiteral("TriggerName"));
    }
    bool IsTemporary() const { return FIsTemporary; }
    void SetIsTemporary(bool value) { SetAndAnnounce(FIsTemporary, value, QStringLiteral("IsTemporary")); }
    /// The CREATE TRIGGER text as read from the database.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { SetAndAnnounce(FSQL, value, QStringLiteral("SQL")); }

    QString Name() const override { return FTriggerName; }
    int SortOrder() const override { return 4; }
    /// The inherited reset; SQL and name emptied, IsTemporary false.
    void Clear() override;

private:
    QString FSQL;
    TIdentString FTriggerName;
    bool FIsTemporary = false;
};

/// The triggers of a table or view.
class TBaseTriggerInfoList : public TQeltObjectList<TBaseTriggerInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseTriggerInfoList(QObject *parent = nullptr) : TQeltObjectList<TBaseTriggerInfo>(parent) {}
};

} // namespace Tallowin
