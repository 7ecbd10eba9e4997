// The base of every script engine: the run protocol all languages share (one script at a time in
// the process, the running engine published for the script functions, the objects a script
// created freed after the run) and output, input and host requests as events.
#pragma once

#include "scripting/IScriptEngine.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace Tallowin {

/// Implements IScriptEngine; a language engine derives from it and overrides InternalRun and the
/// answers that name its language. Created at start-up, held by the registry for the whole
/// process (std::shared_ptr) and run from the main thread.
///
/// The run protocol (Run):
///  1. The messages are emptied.
///  2. The scripting lock is entered (a process-wide, re-entrant lock: a Run on another thread
///     waits until the running one ends; the thread that holds it may enter again, so what keeps
///     a second run from starting on the main thread is the Scripting view, which lets only its
///     stop control and output page handle input during a run). CancelRequested is cleared and
///     this engine becomes the running engine.
///  3. InternalRun. An exception of the system's family (std::exception, of which
///     ECustomException and its descendants are part) becomes the result false and its message;
///     any other exception passes on after steps 4 and 5.
///  4. Every object the script created and did not release is freed, newest first.
///  5. The running engine is set back to what it was before (none outside a nested run) and the
///     lock is left.
/// An engine never runs inside its own run.
class TScriptEngine : public IScriptEngine
{
public:
    TScriptEngine();
    ~TScriptEngine() override;
    TScriptEngine(const TScriptEngine &) = delete;
    TScriptEngine &operator=(const TScriptEngine &) = delete;

    /// The engine whose Run is in progress, or null. Meaningful on the thread of that run (the
    /// script functions use it to find the engine to report to).
    static TScriptEngine *GetRunningInstance();

    /// Set by Cancel, cleared at the start of each Run; stays set after a cancelled run. Safe
    /// to read from any thread.
    bool CancelRequested() const { return FCancelRequested.load(); }

    TCallbackEvent GetOnCallback() const override { return FOnCallback; }
    TPrintEvent GetOnPrint() const override { return FOnPrint; }
    TReadlnEvent GetOnReadln() const override { return FOnReadln; }
    TScriptObjectEvent GetOnObjectCreated() const override { return FOnObjectCreated; }
    QString GetScript() const override { return FScript; }
    /// Empty in the base.
    QString GetLanguage() const override;
    QString GetMainFileName() const override { return FMainFileName; }
    /// Empty in the base.
    QString GetDefaultExt() const override;
    /// GetFileDescription, " (*", GetDefaultExt, ")|*", GetDefaultExt, "|All Files (*.*)|*.*".
    QString GetFileFilter() const override;
    /// Empty in the base (no highlighter).
    QString GetHighlighterClass() const override;
    /// The caption of the language's entry in the file filter ("Lua Files"); empty in the base.
    virtual QString GetFileDescription() const;

    void SetOnCallback(const TCallbackEvent &value) override { FOnCallback = value; }
    void SetOnPrint(const TPrintEvent &value) override { FOnPrint = value; }
    void SetOnReadln(const TReadlnEvent &value) override { FOnReadln = value; }
    void SetOnObjectCreated(const TScriptObjectEvent &value) override { FOnObjectCreated = value; }
    void SetScript(const QString &value) override { FScript = value; }
    /// MainFileName becomes the name without its folder, Script the whole file read in its
    /// detected encoding. A missing or unreadable file raises ECustomException and changes nothing.
    void SetMainFileName(const QString &value) override;

    /// The run protocol above.
    bool Run(QString &messages) final;
    /// Sets CancelRequested; the language engine polls it. Safe from any thread.
    void Cancel() override;
    /// The base compiles nothing: false with an empty message.
    bool Compile(QString &messages) override;
    /// The base executes nothing: false with an empty message.
    bool Execute(QString &messages) override;
    /// Empty in the base.
    QString GetImageResourceName() const override;
    /// (1, 1) in the base, whatever the message.
    TScriptTextPosition GetErrorRowCol(const QString &errorMessage) const override;

    /// Raises OnPrint with value, when assigned.
    void Print(const QString &value);
    /// The 8-bit form: the bytes are UTF-8 (what Lua hands over), decoded before OnPrint.
    void Print(const QByteArray &value);
    /// Raises OnReadln, when assigned; without a handler value stays as it was.
    void Readln(QString &value);
    /// Raises OnCallback with the request, which the handler fills in place; the request is kept
    /// alive for the call. Errors of the handler pass on to the caller.
    void DoCallback(std::shared_ptr<IScriptHostRequest> data);
    /// The engine takes ownership of object (which has no parent) until the run ends or the
    /// object is released, then raises OnObjectCreated. Returns the object.
    QObject *AddCreatedObject(std::unique_ptr<QObject> object);
    /// Hands the first occurrence of object back to the caller, who frees it; null when the
    /// engine does not hold it.
    std::unique_ptr<QObject> ReleaseCreatedObject(QObject *object);

protected:
    /// For engines that report no main file name after loading one.
    void ClearMainFileName() { FMainFileName.clear(); }
    /// Runs Script. Messages come in empty. The base does nothing and answers false.
    virtual bool InternalRun(QString &messages);

private:
    class TRunScope;

    TPrintEvent FOnPrint;
    TReadlnEvent FOnReadln;
    /// Owns the objects the running script created, oldest first.
    std::vector<std::unique_ptr<QObject>> FCreatedObjects;
    TCallbackEvent FOnCallback;
    TScriptObjectEvent FOnObjectCreated;
    std::atomic<bool> FCancelRequested = false;
    QString FScript;
    QString FMainFileName;
};

} // namespace Tallowin
