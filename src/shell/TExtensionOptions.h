// The options of loading one extension library (file, entry point, auto-extension, remembered for
// the database), with the entry point guessed from the library, and their object-editor model.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectViewModel.h"

#include <QString>

#include <functional>
#include <memory>

namespace Tallowin {

/// A library opened only to see what it exports.
class IExtensionLibrary
{
public:
    virtual ~IExtensionLibrary() = default;
    virtual bool Exports(const QString &symbol) const = 0;
};

/// Opens the library file for the entry-point guess; null when it cannot be opened.
using TExtensionLibraryLoader = std::function<std::unique_ptr<IExtensionLibrary>(const QString &fileName)>;

/// What the load-extension dialog edits. Owned by the command that shows the dialog; main thread.
class TExtensionOptions : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool Auto READ Auto WRITE SetAuto)
    Q_PROPERTY(QString EntryPoint READ EntryPoint WRITE SetEntryPoint)
    Q_PROPERTY(bool LoadWithDatabase READ LoadWithDatabase WRITE SetLoadWithDatabase)

public:
    Q_INVOKABLE explicit TExtensionOptions(QObject *parent = nullptr);

    const QString &FileName() const { return FFileName; }
    /// A different name is stored and notified, then EntryPoint becomes the guess from the
    /// library (empty when the file is missing, cannot be loaded or exports no likely name).
    /// Never raises.
    void SetFileName(const QString &value);
    /// Register as auto-extension (every connection of the process).
    bool Auto() const { return FAuto; }
    void SetAuto(bool value);
    const QString &EntryPoint() const { return FEntryPoint; }
    void SetEntryPoint(const QString &value);
    /// Remember the extension for the current database's file.
    bool LoadWithDatabase() const { return FLoadWithDatabase; }
    void SetLoadWithDatabase(bool value);

    /// The entry point the file name suggests: "sqlite3_<stem>_init", the stem being the name
    /// without folders and without everything from its first ".", a leading lower-case "lib"
    /// dropped, lower-cased, letters a to z only.
    static QString DerivedEntryPoint(const QString &fileName);
    /// The guess for a library: the first of the fixed names it exports, else the derived name
    /// when exported, else empty. The library is opened once through the loader.
    static QString GuessEntryPoint(const QString &fileName);

    /// Replaces the loader of the guess (tests count loads with it); an empty one restores the
    /// default, which opens the file lazily with the dynamic loader. Main thread.
    static void SetLibraryLoader(TExtensionLibraryLoader loader);
    static std::unique_ptr<IExtensionLibrary> OpenWithDefaultLoader(const QString &fileName);

private:
    QString FFileName;
    bool FAuto = false;
    QString FEntryPoint;
    bool FLoadWithDatabase = false;
};

/// The dialog "Select extension options": the four rows, OK and Cancel.
class TExtensionOptionsViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TExtensionOptionsViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override;

    /// The library files the file dialog offers first.
    static QString LibraryFilter();
};

/// Requires a file name, then an entry point.
class TExtensionOptionsContext : public TObjectEditorContext
{
public:
    void Validate(QObject *source, QStringList &errors) override;
    int GetValidatorRows() override { return 0; }
};

} // namespace Tallowin
