/*
 * Holds the options for loading an SQLite extension, guesses the entry point from what the library
 * exports, and supplies the dialog model and validation for editing them. Setting a new file name
 * starts the guess, which opens the library through a replaceable loader and tries fixed names
 * before one derived from the file name. The result goes through the ordinary entry-point setter,
 * so observers are told of both changes. Validation then requires both texts to be filled in.
 */
#include "shell/TExtensionOptions.h"

#include "foundation/IKeyValueSettings.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "objecteditor/TFileNameProperty.h"
#include "sqlite/TDynamicLibrary.h"
#include "ui/Localization.h"

#include <QFileInfo>

namespace Tallowin {

namespace {

// Adapts TDynamicLibrary to the interface the guess works with. The library is moved in and kept
// as a member, so it belongs to this object while symbols are looked up.
class TDynamicExtensionLibrary : public IExtensionLibrary
{
public:
    explicit TDynamicExtensionLibrary(TDynamicLibrary library) : FLibrary(std::move(library)) {}
    bool Exports(const QString &symbol) const override
    {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the lookup.
        return FLibrary.Symbol(symbol.toLatin1().constData()) != nullptr;
    }

private:
    TDynamicLibrary FLibrary;
};

// One slot for the whole process. Empty means that GuessEntryPoint uses OpenWithDefaultLoader.
TExtensionLibraryLoader &LibraryLoader()
{
    static TExtensionLibraryLoader loader;
    return loader;
}

// The entry points of well-known extensions whose names do not follow from their files.
const char *const FixedEntryPoints[] = {"sqlite3_extension_init", "sqlite3_icu_init", "sqlite3_modspatialite_init"};

} // namespace

TExtensionOptions::TExtensionOptions(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TExtensionOptions::SetFileName(const QString &value)
{
    // Setting the same name again stops here, so an entry point edited by hand is not replaced by
    // a fresh guess.
    if (FFileName == value)
        return;
    FFileName = value;
    NotifyPropertyChanged(QStringLiteral("FileName"));
    // This overwrites the current entry point, with an empty text when nothing was guessed. Code
    // that sets both properties must therefore set the file name first and the entry point after
    // it.
    SetEntryPoint(GuessEntryPoint(value));
}

void TExtensionOptions::SetAuto(bool value)
{
    if (FAuto == value)
        return;
    FAuto = value;
    NotifyPropertyChanged(QStringLiteral("Auto"));
}

void TExtensionOptions::SetEntryPoint(const QString &value)
{
    if (FEntryPoint == value)
        return;
    FEntryPoint = value;
    NotifyPropertyChanged(QStringLiteral("EntryPoint"));
}

void TExtensionOptions::SetLoadWithDatabase(bool value)
{
    if (FLoadWithDatabase == value)
        return;
    FLoadWithDatabase = value;
    NotifyPropertyChanged(QStringLiteral("LoadWithDatabase"));
}

QString TExtensionOptions::DerivedEntryPoint(const QString &fileName)
{
    QString stem = QFileInfo(fileName).fileName();
    // Cuts at the first dot, not the last, to drop versioned endings too. "/opt/libspellfix1.so.2"
    // becomes "libspellfix1", then "spellfix1", and without its digit gives
    // "sqlite3_spellfix_init".
    if (const qsizetype dot = stem.indexOf(QLatin1Char('.')); dot >= 0)
        stem.truncate(dot);
    // Done before lower-casing, so only a lower-case prefix is dropped: "LibFoo.so" gives
    // "sqlite3_libfoo_init".
    if (stem.startsWith(QLatin1String("lib"), Qt::CaseSensitive))
        stem.remove(0, 3);
    stem = stem.toLower();
    QString letters;
    for (const QChar c : stem)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            letters.append(c);
    return QStringLiteral("sqlite3_%1_init").arg(letters);
}

QString TExtensionOptions::GuessEntryPoint(const QString &fileName)
{
    const QFileInfo file(fileName);
    // isFile is false for a folder as well as for a missing path, so no library is opened for
    // either.
    if (fileName.isEmpty() || !file.isFile())
        return QString();
    QString guess;
    // The guess never raises: whatever goes wrong leaves it empty.
    RunSwallowingFailure([&] {
        // An absolute path, so that the loader opens this file and searches nowhere else.
        const QString path = file.absoluteFilePath();
        const std::unique_ptr<IExtensionLibrary> library =
            LibraryLoader() ? LibraryLoader()(path) : OpenWithDefaultLoader(path);
        // Leaves only the lambda; guess is still empty and is returned below.
        if (!library)
            return;
        // The array order decides when a library exports several of these names: the first match
        // wins and the derived name is not tried.
        for (const char *name : FixedEntryPoints) {
            if (library->Exports(QLatin1String(name))) {
                guess = QLatin1String(name);
                return;
            }
        }
        const QString derived = DerivedEntryPoint(fileName);
        // The derived name is only a suggestion from the file name, so it is used only when the
        // library really exports it.
        if (library->Exports(derived))
            guess = derived;
    });
    return guess;
}

void TExtensionOptions::SetLibraryLoader(TExtensionLibraryLoader loader)
{
    LibraryLoader() = std::move(loader);
}

std::unique_ptr<IExtensionLibrary> TExtensionOptions::OpenWithDefaultLoader(const QString &fileName)
{
    TDynamicLibrary library;
    if (!library.OpenLazy(fileName))
        return nullptr;
    return std::make_unique<TDynamicExtensionLibrary>(std::move(library));
}

// --- dialog model --------------------------------------------------------------------------------

TExtensionOptionsViewModel::TExtensionOptionsViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Select extension options")));
    SetShowApplyButton(false);
    // The names of the four rows are those of the properties declared in TExtensionOptions, whose
    // meta object SourceClassType returns. Renaming a property means changing its row here too.
    auto *fileName = Add<TFileNameProperty>(QStringLiteral("FileName"),
                                            QStringLiteral("Label=") + Localize(QStringLiteral("File Name")));
    fileName->Options |= TOpenOption::ofFileMustExist;
    fileName->DefaultExt = QStringLiteral(".so");
    fileName->Filter = LibraryFilter();
    // Without a settings service the initial folder is simply left as it was.
    if (const auto settings = GetService<IKeyValueSettings>())
        fileName->InitialDir = settings->GetValues(QStringLiteral("LastExtensionDirectory"));
    Add<TProperty>(QStringLiteral("EntryPoint"), QStringLiteral("Label=") + Localize(QStringLiteral("Entry Point")));
    Add<TProperty>(QStringLiteral("Auto"), QStringLiteral("Label=") + Localize(QStringLiteral("Auto")));
    Add<TProperty>(QStringLiteral("LoadWithDatabase"),
                   QStringLiteral("Label=") + Localize(QStringLiteral("Load whenever this database is opened")));
}

const QMetaObject &TExtensionOptionsViewModel::SourceClassType() const
{
    return TExtensionOptions::staticMetaObject;
}

QString TExtensionOptionsViewModel::LibraryFilter()
{
    // Labels and patterns alternate, separated by "|", with several patterns joined by ";". The
    // pattern "*.so.*" admits versioned names such as "libfoo.so.2".
    return Localize(QStringLiteral("Shared libraries")) + QStringLiteral(" (*.so)|*.so;*.so.*|") +
           Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*");
}

// --- validation ----------------------------------------------------------------------------------

void TExtensionOptionsContext::Validate(QObject *source, QStringList &errors)
{
    TObjectEditorContext::Validate(source, errors);
    const auto *options = qobject_cast<const TExtensionOptions *>(source);
    if (!options)
        return;
    // At most one of these two messages is added. With both texts empty only the file name is
    // asked for, since choosing a file may fill in the entry point.
    if (options->FileName().isEmpty())
        errors.append(Localize(QStringLiteral("File name is required")));
    else if (options->EntryPoint().isEmpty())
        errors.append(Localize(QStringLiteral("Entry point is required")));
}

} // namespace Tallowin
