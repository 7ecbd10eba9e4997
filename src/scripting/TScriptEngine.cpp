#include "scripting/TScriptEngine.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/TextFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace Tallowin {

namespace {

// One lock for all engines: only one script runs at a time in the process. Re-entrant, so the
// thread that runs a script may enter again (see the class comment).
std::recursive_mutex &ScriptingLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<TScriptEngine *> RunningEngine = nullptr;

} // namespace

// Steps 2, 4 and 5 of the run protocol: whatever way InternalRun ends, the created objects go,
// the running engine is put back and the lock is left.
class TScriptEngine::TRunScope
{
public:
    explicit TRunScope(TScriptEngine &engine) : FEngine(engine), FLock(ScriptingLock())
    {
        FEngine.FCancelRequested = false;
        FPrevious = RunningEngine.exchange(&FEngine);
    }
    ~TRunScope()
    {
        // Newest first: an object may use one created before it (a query its database).
        while (!FEngine.FCreatedObjects.empty()) {
            std::unique_ptr<QObject> object = std::move(FEngine.FCreatedObjects.back());
            FEngine.FCreatedObjects.pop_back();
        }
        RunningEngine = FPrevious;
    }
    TRunScope(const TRunScope &) = delete;
    TRunScope &operator=(const TRunScope &) = delete;

private:
    TScriptEngine &FEngine;
    std::lock_guard<std::recursive_mutex> FLock;
    TScriptEngine *FPrevious = nullptr;
};

TScriptEngine::TScriptEngine() = default;

TScriptEngine::~TScriptEngine() = default;

TScriptEngine *TScriptEngine::GetRunningInstance()
{
    return RunningEngine.load();
}

QString TScriptEngine::GetLanguage() const
{
    return QString();
}

QString TScriptEngine::GetDefaultExt() const
{
    return QString();
}

QString TScriptEngine::GetFileFilter() const
{
    const QString ext = GetDefaultExt();
    return GetFileDescription() + QStringLiteral(" (*") + ext + QStringLiteral(")|*") + ext + QStringLiteral("|") +
           QStringLiteral("All Files") + QStringLiteral(" (*.*)|*.*");
}

QString TScriptEngine::GetHighlighterClass() const
{
    return QString();
}

QString TScriptEngine::GetFileDescription() const
{
    return QString();
}

void TScriptEngine::SetMainFileName(const QString &value)
{
    // Read first, so that a failed read leaves both as they were.
    QString script = LoadTextFromFile(value);
    FMainFileName = QFileInfo(value).fileName();
    FScript = std::move(script);
}

bool TScriptEngine::Run(QString &messages)
{
    messages.clear();
    TRunScope scope(*this);
    try {
        return InternalRun(messages);
    } catch (const std::exception &) {
        messages = ExceptionMessage(std::current_exception());
        return false;
    }
}

void TScriptEngine::Cancel()
{
    FCancelRequested = true;
}

bool TScriptEngine::Compile(QString &messages)
{
    messages.clear();
    return false;
}

bool TScriptEngine::Execute(QString &messages)
{
    messages.clear();
    return false;
}

QString TScriptEngine::GetImageResourceName() const
{
    return QString();
}

TScriptTextPosition TScriptEngine::GetErrorRowCol(const QString &errorMessage) const
{
    Q_UNUSED(errorMessage);
    return TScriptTextPosition{};
}

void TScriptEngine::Print(const QString &value)
{
    if (FOnPrint)
        FOnPrint(this, value);
}

void TScriptEngine::Print(const QByteArray &value)
{
    if (FOnPrint)
        FOnPrint(this, QString::fromUtf8(value));
}

void TScriptEngine::Readln(QString &value)
{
    if (FOnReadln)
        FOnReadln(this, value);
}

void TScriptEngine::DoCallback(std::shared_ptr<IScriptHostRequest> data)
{
    // data, a copy, keeps the request alive even when the handler drops every other reference.
    if (FOnCallback)
        FOnCallback(this, data);
}

QObject *TScriptEngine::AddCreatedObject(std::unique_ptr<QObject> object)
{
    QObject *added = object.get();
    if (!added)
        return nullptr;
    FCreatedObjects.push_back(std::move(object));
    if (FOnObjectCreated)
        FOnObjectCreated(this, added);
    return added;
}

std::unique_ptr<QObject> TScriptEngine::ReleaseCreatedObject(QObject *object)
{
    const auto found = std::find_if(FCreatedObjects.begin(), FCreatedObjects.end(),
                                    [object](const std::unique_ptr<QObject> &item) { return item.get() == object; });
    if (!object || found == FCreatedObjects.end())
        return nullptr;
    std::unique_ptr<QObject> released = std::move(*found);
    FCreatedObjects.erase(found);
    return released;
}

bool TScriptEngine::InternalRun(QString &messages)
{
    messages.clear();
    return false;
}

} // namespace Tallowin
