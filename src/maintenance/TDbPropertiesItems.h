// The rows of the database-properties tab's grids: the schemas of a connection, its pragma values
// and the routines of the loaded library, with the column models that caption their grids.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectViewModel.h"

#include <QString>

namespace Tallowin {

/// What the rows below share: a setter that compares, stores and then announces by name.
class TDbPropertiesRow : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    using TNotifyPropertyChanged::TNotifyPropertyChanged;

protected:
    template <class T> void Assign(T &field, const T &value, const char *name)
    {
        if (field == value)
            return;
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    }
};

namespace DbProperties {

/// One schema of the connection (main, temp or attached) with its file and object counts. Not
/// the per-database cache entry of the settings, which is an unrelated class. Owned by the
/// view model's schema list; main thread.
class TDbItem : public TDbPropertiesRow
{
    Q_OBJECT
    Q_PROPERTY(QString Database READ Database WRITE SetDatabase)
    Q_PROPERTY(QString Status READ Status WRITE SetStatus)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(qint64 FileSize READ FileSize WRITE SetFileSize)
    Q_PROPERTY(int Tables READ Tables WRITE SetTables)
    Q_PROPERTY(int Views READ Views WRITE SetViews)
    Q_PROPERTY(int Indexes READ Indexes WRITE SetIndexes)
    Q_PROPERTY(int Triggers READ Triggers WRITE SetTriggers)
public:
    Q_INVOKABLE explicit TDbItem(QObject *parent = nullptr) : TDbPropertiesRow(parent) {}

    /// The schema name.
    const QString &Database() const { return FDatabase; }
    void SetDatabase(const QString &value) { Assign(FDatabase, value, "Database"); }
    const QString &Status() const { return FStatus; }
    void SetStatus(const QString &value) { Assign(FStatus, value, "Status"); }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { Assign(FFileName, value, "FileName"); }
    /// Bytes; 0 when the file cannot be found.
    qint64 FileSize() const { return FFileSize; }
    void SetFileSize(qint64 value) { Assign(FFileSize, value, "FileSize"); }
    int Tables() const { return FTables; }
    void SetTables(int value) { Assign(FTables, value, "Tables"); }
    int Views() const { return FViews; }
    void SetViews(int value) { Assign(FViews, value, "Views"); }
    int Indexes() const { return FIndexes; }
    void SetIndexes(int value) { Assign(FIndexes, value, "Indexes"); }
    int Triggers() const { return FTriggers; }
    void SetTriggers(int value) { Assign(FTriggers, value, "Triggers"); }

private:
    QString FDatabase;
    QString FStatus;
    QString FFileName;
    qint64 FFileSize = 0;
    int FTables = 0;
    int FViews = 0;
    int FIndexes = 0;
    int FTriggers = 0;
};

/// The columns of the schema grid.
class TDbItemViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDbItemViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override { return TDbItem::staticMetaObject; }
};

} // namespace DbProperties

/// One pragma and its current value as text; Modified marks a value edited and not yet applied.
/// Owned by one of the view model's pragma lists; main thread.
class TPragmaProperty : public TDbPropertiesRow
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
public:
    Q_INVOKABLE explicit TPragmaProperty(QObject *parent = nullptr) : TDbPropertiesRow(parent) {}

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { Assign(FName, value, "Name"); }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value) { Assign(FValue, value, "Value"); }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { Assign(FModified, value, "Modified"); }

private:
    QString FName;
    QString FValue;
    bool FModified = false;
};

/// The columns of both pragma grids.
class TPragmaPropertyViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPragmaPropertyViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override { return TPragmaProperty::staticMetaObject; }
};

/// A function of the loaded library: Kind is "Scalar", "Aggregate", "Window", or empty when the
/// library does not tell. Owned by the view model's function list; main thread.
class TSQLiteRoutineItem : public TDbPropertiesRow
{
    Q_OBJECT
    Q_PROPERTY(QString Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Arguments READ Arguments WRITE SetArguments)
    Q_PROPERTY(QString Encoding READ Encoding WRITE SetEncoding)
    Q_PROPERTY(bool BuiltIn READ BuiltIn WRITE SetBuiltIn)
    Q_PROPERTY(bool Deterministic READ Deterministic WRITE SetDeterministic)
    Q_PROPERTY(bool DirectOnly READ DirectOnly WRITE SetDirectOnly)
public:
    Q_INVOKABLE explicit TSQLiteRoutineItem(QObject *parent = nullptr) : TDbPropertiesRow(parent) {}

    const QString &Kind() const { return FKind; }
    void SetKind(const QString &value) { Assign(FKind, value, "Kind"); }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { Assign(FName, value, "Name"); }
    /// The argument counts as text ("1, 2", "any", "2+").
    const QString &Arguments() const { return FArguments; }
    void SetArguments(const QString &value) { Assign(FArguments, value, "Arguments"); }
    const QString &Encoding() const { return FEncoding; }
    void SetEncoding(const QString &value) { Assign(FEncoding, value, "Encoding"); }
    bool BuiltIn() const { return FBuiltIn; }
    void SetBuiltIn(bool value) { Assign(FBuiltIn, value, "BuiltIn"); }
    bool Deterministic() const { return FDeterministic; }
    void SetDeterministic(bool value) { Assign(FDeterministic, value, "Deterministic"); }
    bool DirectOnly() const { return FDirectOnly; }
    void SetDirectOnly(bool value) { Assign(FDirectOnly, value, "DirectOnly"); }

private:
    QString FKind;
    QString FName;
    QString FArguments;
    QString FEncoding;
    bool FBuiltIn = false;
    bool FDeterministic = false;
    bool FDirectOnly = false;
};

/// The columns of the function grid.
class TSQLiteRoutineItemViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteRoutineItemViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override { return TSQLiteRoutineItem::staticMetaObject; }
};

/// A collation or module of the loaded library. Owned by its list; main thread.
class TSQLiteNameItem : public TDbPropertiesRow
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TSQLiteNameItem(QObject *parent = nullptr) : TDbPropertiesRow(parent) {}

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { Assign(FName, value, "Name"); }

private:
    QString FName;
};

/// The columns of the collation and module grids.
class TSQLiteNameItemViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteNameItemViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override { return TSQLiteNameItem::staticMetaObject; }
};

/// Registers the four column models with the object editor's model registry. Idempotent; called
/// once by the composition root (a static library has no unit initialization).
void RegisterDbPropertiesViewModels();

} // namespace Tallowin
