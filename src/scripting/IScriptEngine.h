// The one interface behind which every scripting language sits, with the events an engine raises
// while a script runs.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace Tallowin {

class IScriptEngine;

/// A place in a script text, both counted from 1.
struct TScriptTextPosition
{
    int Char = 1;
    int Line = 1;

    friend bool operator==(const TScriptTextPosition &, const TScriptTextPosition &) = default;
};

/// Base of the requests a script sends to the host (ScriptCallbacks.h has the kinds). The
/// handler tells the kinds apart by dynamic_cast to their interfaces.
class IScriptHostRequest
{
public:
    virtual ~IScriptHostRequest() = default;
};

/// A piece of output of the script.
using TPrintEvent = std::function<void(IScriptEngine *sender, const QString &value)>;
/// The script asks for a line of input; value comes in with the script's default and goes out
/// with the answer.
using TReadlnEvent = std::function<void(IScriptEngine *sender, QString &value)>;
/// One request to the host; the handler fills it in place.
using TCallbackEvent = std::function<void(IScriptEngine *sender, const std::shared_ptr<IScriptHostRequest> &data)>;
/// An object the script has just created (owned by the engine until the run ends).
using TScriptObjectEvent = std::function<void(IScriptEngine *sender, QObject *object)>;

/// One scripting language. The Scripting tab picks an engine by its language name, hands it the
/// script, assigns the events and calls Run; it never knows which language it drives. Engines
/// are held by std::shared_ptr in the registry (ScriptEngines.h), one per language for the whole
/// process. Runs start on the main thread; the events arrive on the thread of the run.
class IScriptEngine
{
public:
    virtual ~IScriptEngine() = default;

    virtual TCallbackEvent GetOnCallback() const = 0;
    virtual TPrintEvent GetOnPrint() const = 0;
    virtual TReadlnEvent GetOnReadln() const = 0;
    virtual TScriptObjectEvent GetOnObjectCreated() const = 0;
    virtual QString GetScript() const = 0;
    /// The language name, also the engine's key in the registry ("Lua", "Pascal Script").
    virtual QString GetLanguage() const = 0;
    /// The file name (without folder) of the script last loaded from a file.
    virtual QString GetMainFileName() const = 0;
    /// The default extension of the language's script files, with its dot (".lua").
    virtual QString GetDefaultExt() const = 0;
    /// The file-dialog filter: "description (*ext)|*ext|All Files (*.*)|*.*".
    virtual QString GetFileFilter() const = 0;
    /// The class name of the editor's highlighter for the language ("TSynLuaSyn"); empty for none.
    /// The Scripting view creates the highlighter by this name.
    virtual QString GetHighlighterClass() const = 0;

    virtual void SetOnCallback(const TCallbackEvent &value) = 0;
    virtual void SetOnPrint(const TPrintEvent &value) = 0;
    virtual void SetOnReadln(const TReadlnEvent &value) = 0;
    virtual void SetOnObjectCreated(const TScriptObjectEvent &value) = 0;
    virtual void SetScript(const QString &value) = 0;
    /// Loads the script of a file; raises the read error when it cannot be read.
    virtual void SetMainFileName(const QString &value) = 0;

    /// Compiles and runs the script. Errors of the script become false and their text in
    /// messages; only one script runs at a time in the process.
    virtual bool Run(QString &messages) = 0;
    /// Asks the running script to stop; the language engine decides when it sees the request.
    virtual void Cancel() = 0;
    /// Compiles only.
    virtual bool Compile(QString &messages) = 0;
    /// Runs an already compiled script.
    virtual bool Execute(QString &messages) = 0;
    /// The name of the small picture in the program's Qt resources that stands for the language.
    virtual QString GetImageResourceName() const = 0;
    /// The position in the script that an error message names.
    virtual TScriptTextPosition GetErrorRowCol(const QString &errorMessage) const = 0;
};

} // namespace Tallowin
