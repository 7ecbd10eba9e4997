/*
 * Wraps the dlopen family so that an object holds at most one library reference, with a null
 * handle meaning closed. Open and OpenLazy differ only in their binding flag and share one routine
 * that closes, resolves the name, loads and records any error. A reference ends in Close, or
 * leaves through Release, after which the caller passes it to CloseHandle or Adopt.
 */
#include "TDynamicLibrary.h"

#include "foundation/TAppFolders.h"

#include <QDir>
#include <QFileInfo>

#include <link.h>
#include <utility>

#include <dlfcn.h>

namespace Tallowin {

TDynamicLibrary::~TDynamicLibrary()
{
    Close();
}

// The source is left with a null handle, so its destructor closes nothing.
TDynamicLibrary::TDynamicLibrary(TDynamicLibrary &&other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FErrorText(std::move(other.FErrorText))
{}

TDynamicLibrary &TDynamicLibrary::operator=(TDynamicLibrary &&other) noexcept
{
    if (this != &other) {
        // The library held so far must be closed before its handle is overwritten, or its
        // reference would leak.
        Close();
        FHandle = std::exchange(other.FHandle, nullptr);
        FErrorText = std::move(other.FErrorText);
    }
    return *this;
}

bool TDynamicLibrary::Open(const QString &fileName)
{
    return OpenWithFlags(fileName, RTLD_NOW | RTLD_LOCAL);
}

bool TDynamicLibrary::OpenLazy(const QString &fileName)
{
    return OpenWithFlags(fileName, RTLD_LAZY | RTLD_LOCAL);
}

bool TDynamicLibrary::OpenWithFlags(const QString &fileName, int flags)
{
    // Closing comes first, so a failed open leaves the object closed rather than still holding the
    // previous library.
    Close();
    FErrorText.clear();
    // The loader would hand out the program itself for an empty name.
    if (fileName.isEmpty()) {
        FErrorText = QStringLiteral("No library name given");
        return false;
    }
    const QByteArray name = QFile::encodeName(ResolveName(fileName));
    FHandle = ::dlopen(name.constData(), flags);
    if (FHandle == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char *error = ::dlerror();
        FErrorText = error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("Unknown loader error");
        return false;
    }
    return true;
}

TDynamicLibrary TDynamicLibrary::Adopt(void *handle)
{
    TDynamicLibrary library;
    library.FHandle = handle;
    return library;
}

TDynamicLibrary TDynamicLibrary::OpenIfLoaded(const QString &fileName)
{
    if (fileName.isEmpty())
        return TDynamicLibrary();
    const QByteArray name = QFile::encodeName(ResolveName(fileName));
    // RTLD_NOLOAD yields null for a library that is not resident. For a resident one it adds a
    // reference, which the returned object gives back on closing.
    return Adopt(::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
}

void *TDynamicLibrary::Symbol(const char *name) const
{
    if (FHandle == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(FHandle, name);
}

QString TDynamicLibrary::FilePath() const
{
    if (FHandle == nullptr)
        return QString();
    link_map *map = nullptr;
    if (::dlinfo(FHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return QString();
    return QFile::decodeName(map->l_name);
}

void TDynamicLibrary::Close()
{
    CloseHandle(std::exchange(FHandle, nullptr));
}

void *TDynamicLibrary::Release()
{
    return std::exchange(FHandle, nullptr);
}

QString TDynamicLibrary::ProgramFolder()
{
    return QDir::cleanPath(GetProgramFolder());
}

QString TDynamicLibrary::ResolveName(const QString &fileName)
{
    // The loader of this platform does not look into the program folder for a bare name;
    // users put their own SQLite build there, so that folder is searched first.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return fileName;
    // With the program in /opt/app, "libx.so" becomes "/opt/app/libx.so" if that exists; otherwise
    // the bare name goes to the loader's own search.
    const QString local = QDir(ProgramFolder()).filePath(fileName);
    return QFileInfo::exists(local) ? local : fileName;
}

void TDynamicLibrary::CloseHandle(void *handle)
{
    if (handle != nullptr)
        ::dlclose(handle);
}

} // namespace Tallowin
