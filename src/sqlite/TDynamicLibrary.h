// A shared library loaded at run time (dlopen with RTLD_NOW | RTLD_LOCAL), closed when the owner lets go.
#pragma once

#include <QString>

namespace Tallowin {

/// Owns one reference to a loaded shared library. Move-only; the owner decides when the
/// library is closed (destruction, Close, or Release to hand the raw handle on). Any thread.
class TDynamicLibrary
{
public:
    TDynamicLibrary() = default;
    ~TDynamicLibrary();
    TDynamicLibrary(TDynamicLibrary &&other) noexcept;
    TDynamicLibrary &operator=(TDynamicLibrary &&other) noexcept;
    TDynamicLibrary(const TDynamicLibrary &) = delete;
    TDynamicLibrary &operator=(const TDynamicLibrary &) = delete;

    /// Loads the file; a bare name is looked for in the program folder first, then by the
    /// dynamic loader's own search. False on failure (ErrorText tells why).
    bool Open(const QString &fileName);
    /// As Open, with symbols bound only when first used (RTLD_LAZY): enough to look at what a
    /// library exports without resolving everything it imports.
    bool OpenLazy(const QString &fileName);
    /// Adopts a handle of an earlier dlopen (Close will dlclose it).
    static TDynamicLibrary Adopt(void *handle);
    /// A handle of the file only when it is already loaded in this process (no new load).
    static TDynamicLibrary OpenIfLoaded(const QString &fileName);

    bool IsOpen() const { return FHandle != nullptr; }
    void *Handle() const { return FHandle; }
    /// The address of an exported symbol, nullptr when absent.
    void *Symbol(const char *name) const;
    /// The loader's message for the last failed Open.
    const QString &ErrorText() const { return FErrorText; }
    /// The full path of the loaded file, as the loader found it.
    QString FilePath() const;

    void Close();
    /// Gives up ownership: the handle stays loaded and is returned.
    void *Release();

    /// The folder of the running program.
    static QString ProgramFolder();
    /// The name the loader is given: a bare name that exists in the program folder becomes that path.
    static QString ResolveName(const QString &fileName);
    /// dlclose of a raw handle taken with Release.
    static void CloseHandle(void *handle);

private:
    bool OpenWithFlags(const QString &fileName, int flags);

    void *FHandle = nullptr;
    QString FErrorText;
};

} // namespace Tallowin
