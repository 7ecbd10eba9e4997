// One registered, loaded or remembered SQLite extension: library file and entry point.
#pragma once

#include <QObject>
#include <QString>

namespace Tallowin {

/// An extension entry. Owned by its TExtensionList (driver, connection or settings); main thread.
/// ExtensionHandle and EntryPointAddr are set for auto-extensions only and are not persisted.
class TSQLiteExtension : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString EntryPoint READ EntryPoint WRITE SetEntryPoint)
    Q_PROPERTY(bool Auto READ Auto WRITE SetAuto)

public:
    Q_INVOKABLE TSQLiteExtension() = default;
    TSQLiteExtension(const QString &fileName, const QString &entryPoint, bool isAuto);

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    const QString &EntryPoint() const { return FEntryPoint; }
    void SetEntryPoint(const QString &value) { FEntryPoint = value; }
    bool Auto() const { return FAuto; }
    void SetAuto(bool value) { FAuto = value; }

    /// The loaded extension library (raw loader handle; the owning driver retires it).
    void *ExtensionHandle = nullptr;
    /// The entry point's address in that library.
    void *EntryPointAddr = nullptr;

private:
    QString FFileName;
    QString FEntryPoint;
    bool FAuto = false;
};

} // namespace Tallowin
