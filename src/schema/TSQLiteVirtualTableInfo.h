// A SQLite virtual table: its name, module and module arguments, and its own creation script
// kept current while edited.
#pragma once

#include "schema/TBaseFieldInfo.h"
#include "schema/TGeneratedScript_p.h"
#include "schema/TMetadataBaseItem.h"

#include <QStringList>

#include <memory>

namespace Tallowin {

/// A virtual table (not a table item). ModuleArguments holds one module argument per line.
/// GeneratedSQL follows every announcement outside an update; the outermost update also
/// brackets an update of the column list. Its SortOrder is 0, so virtual tables sort before
/// tables. Owned by the schema model; main thread only.
class TSQLiteVirtualTableInfo : public TMetadataBaseItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(Tallowin::TIdentString ModuleName READ ModuleName WRITE SetModuleName)
    Q_PROPERTY(QString ModuleArguments READ ModuleArguments WRITE SetModuleArguments)
    Q_PROPERTY(QString GeneratedSQL READ GeneratedSQL)
    Q_PROPERTY(QString ChangeScript READ ChangeScript WRITE SetChangeScript)
    Q_PROPERTY(QString LastChangeScript READ LastChangeScript WRITE SetLastChangeScript)
    Q_PROPERTY(QString ChangeScript1 READ ChangeScript1 WRITE SetChangeScript1)
    Q_PROPERTY(QString ChangeScript2 READ ChangeScript2 WRITE SetChangeScript2)
    Q_PROPERTY(QString OldTableName READ OldTableName WRITE SetOldTableName)
public:
    Q_INVOKABLE explicit TSQLiteVirtualTableInfo(QObject *parent = nullptr);
    ~TSQLiteVirtualTableInfo() override;

    TIdentString TableName() const { return FTableName; }
    void SetTableName(const TIdentString &value) { SetAndAnnounce(FTableName, value, QStringLiteral("TableName")); }
    TIdentString ModuleName() const { return FModuleName; }
    void SetModuleName(const TIdentString &value) { SetAndAnnounce(FModuleName, value, QStringLiteral("ModuleName")); }
    QString ModuleArguments() const { return FModuleArguments; }
    void SetModuleArguments(const QString &value)
    {
        SetAndAnnounce(FModuleArguments, value, QStringLiteral("ModuleArguments"));
    }
    QString GeneratedSQL() const { return FGeneratedSQL.Text(); }
    QString ChangeScript() const { return FChangeScript; }
    void SetChangeScript(const QString &value) { SetAndAnnounce(FChangeScript, value, QStringLiteral("ChangeScript")); }
    QString LastChangeScript() const { return FLastChangeScript; }
    void SetLastChangeScript(const QString &value)
    {
        SetAndAnnounce(FLastChangeScript, value, QStringLiteral("LastChangeScript"));
    }
    QString ChangeScript1() const { return FChangeScript1; }
    void SetChangeScript1(const QString &value)
    {
        SetAndAnnounce(FChangeScript1, value, QStringLiteral("ChangeScript1"));
    }
    QString ChangeScript2() const { return FChangeScript2; }
    void SetChangeScript2(const QString &value)
    {
        SetAndAnnounce(FChangeScript2, value, QStringLiteral("ChangeScript2"));
    }
    QString OldTableName() const { return FOldTableName; }
    void SetOldTableName(const QString &value) { SetAndAnnounce(FOldTableName, value, QStringLiteral("OldTableName")); }

    QString FullTableName() const { return FTableName; }
    QString NativeFullTableName() const { return FTableName; }
    /// The CREATE VIRTUAL TABLE text as read from the database.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { SetAndAnnounce(FSQL, value, QStringLiteral("SQL")); }
    TBaseFieldInfoList *Fields() const { return FFields.get(); }
    void SetFields(TBaseFieldInfoList *value);

    void BeginUpdate();
    void EndUpdate();

    using TMetadataBaseItem::NotifyPropertyChanged;
    void NotifyPropertyChanged(const QString &propertyName) override;
    QString Name() const override { return FTableName; }
    /// SQL followed by ";".
    QString GetDDL() const override;
    /// The inherited reset; SQL, name, module and arguments emptied, columns emptied.
    void Clear() override;

private:
    void FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    QString FSQL;
    TIdentString FTableName;
    // Owned, with the columns it holds.
    std::unique_ptr<TBaseFieldInfoList> FFields;
    QString FModuleArguments;
    TIdentString FModuleName;
    TGeneratedScript FGeneratedSQL;
    QString FChangeScript;
    QString FLastChangeScript;
    QString FOldTableName;
    QString FChangeScript1;
    QString FChangeScript2;
    bool FDestroying = false;
};

class TSQLiteVirtualTableInfoList : public TQeltObjectList<TSQLiteVirtualTableInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteVirtualTableInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLiteVirtualTableInfo>(parent)
    {}
};

/// Appends "A virtual table name is required." when the trimmed name is empty, then "A module
/// name is required." when the trimmed module is empty. Nothing for null.
void ValidateVirtualTableInfo(const TSQLiteVirtualTableInfo *item, QStringList &errors);

} // namespace Tallowin
