// What the extensions view shows of one extension: whether it is an auto-extension or loaded
// into the current database, and the functions and collations it registers.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"

#include <QObject>
#include <QString>

namespace Tallowin {

/// The text of a text-representation value: 1 "UTF-8", 2 "UTF16-LE", 3 "UTF16-BE", 4 "UTF-16",
/// 5 "ANY"; empty for anything else (also a value with flag bits such as deterministic).
QString ExtensionTextRepEncoding(int textRep);

/// One function an extension registers. Owned by its TSQLiteFunctionList; main thread.
class TSQLiteFunction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString InstallFunction READ InstallFunction WRITE SetInstallFunction)
    Q_PROPERTY(QString Encoding READ Encoding)
    Q_PROPERTY(int Args READ Args WRITE SetArgs)
    Q_PROPERTY(int TextRep READ TextRep WRITE SetTextRep)

public:
    Q_INVOKABLE TSQLiteFunction() = default;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    /// The registration entry point used, e.g. "sqlite3_create_function_v2".
    const QString &InstallFunction() const { return FInstallFunction; }
    void SetInstallFunction(const QString &value) { FInstallFunction = value; }
    /// The declared argument count, -1 for any.
    int Args() const { return FArgs; }
    void SetArgs(int value) { FArgs = value; }
    /// The text-representation argument as passed.
    int TextRep() const { return FTextRep; }
    void SetTextRep(int value) { FTextRep = value; }
    QString Encoding() const { return ExtensionTextRepEncoding(FTextRep); }

private:
    QString FName;
    QString FInstallFunction;
    int FArgs = 0;
    int FTextRep = 0;
};

/// One collation an extension registers. Owned by its TSQLiteCollationList; main thread.
class TSQLiteCollation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString InstallFunction READ InstallFunction WRITE SetInstallFunction)
    Q_PROPERTY(QString Encoding READ Encoding)
    Q_PROPERTY(int TextRep READ TextRep WRITE SetTextRep)

public:
    Q_INVOKABLE TSQLiteCollation() = default;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    const QString &InstallFunction() const { return FInstallFunction; }
    void SetInstallFunction(const QString &value) { FInstallFunction = value; }
    int TextRep() const { return FTextRep; }
    void SetTextRep(int value) { FTextRep = value; }
    QString Encoding() const { return ExtensionTextRepEncoding(FTextRep); }

private:
    QString FName;
    QString FInstallFunction;
    int FTextRep = 0;
};

/// Observable owning list of functions.
class TSQLiteFunctionList : public TQeltObjectList<TSQLiteFunction>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteFunctionList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
};

/// Observable owning list of collations.
class TSQLiteCollationList : public TQeltObjectList<TSQLiteCollation>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteCollationList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
};

/// One extension as the extensions view shows it. Owned by its TExtensionInfoList; main thread.
/// Functions and Collations are owned children, filled by the driver's inventory.
class TSQLiteExtensionInfo : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString EntryPoint READ EntryPoint WRITE SetEntryPoint)
    Q_PROPERTY(bool Auto READ Auto WRITE SetAuto)
    Q_PROPERTY(bool Loaded READ Loaded WRITE SetLoaded)
    Q_PROPERTY(bool LoadWithDatabase READ LoadWithDatabase WRITE SetLoadWithDatabase)
    Q_PROPERTY(Tallowin::TSQLiteFunctionList *Functions READ Functions)
    Q_PROPERTY(Tallowin::TSQLiteCollationList *Collations READ Collations)

public:
    Q_INVOKABLE explicit TSQLiteExtensionInfo(QObject *parent = nullptr);

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value);
    /// Registered as auto-extension.
    bool Auto() const { return FAuto; }
    void SetAuto(bool value);
    const QString &EntryPoint() const { return FEntryPoint; }
    void SetEntryPoint(const QString &value);
    TSQLiteFunctionList *Functions() const { return FFunctions; }
    TSQLiteCollationList *Collations() const { return FCollations; }
    /// Loaded into the current database.
    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool value);
    /// Remembered to be loaded whenever this database opens.
    bool LoadWithDatabase() const { return FLoadWithDatabase; }
    void SetLoadWithDatabase(bool value);

private:
    QString FFileName;
    bool FAuto = false;
    QString FEntryPoint;
    // Both lists are children of this object.
    TSQLiteFunctionList *FFunctions = nullptr;
    TSQLiteCollationList *FCollations = nullptr;
    bool FLoaded = false;
    bool FLoadWithDatabase = false;
};

} // namespace Tallowin
