// A script engine for the tests: its script is a C++ callable run as InternalRun.
#pragma once

#include "scripting/TScriptEngine.h"

#include <functional>
#include <utility>

namespace Tallowin::Test {

/// Runs Body (when set) as its script; answers the language and file texts it was given.
class TTestScriptEngine : public TScriptEngine
{
public:
    using TBody = std::function<bool(TTestScriptEngine &engine, QString &messages)>;

    explicit TTestScriptEngine(QString language = QStringLiteral("Test"), QString description = QString(),
                               QString ext = QString())
        : FLanguage(std::move(language)), FDescription(std::move(description)), FExt(std::move(ext))
    {}

    QString GetLanguage() const override { return FLanguage; }
    QString GetFileDescription() const override { return FDescription; }
    QString GetDefaultExt() const override { return FExt; }

    TBody Body;

protected:
    bool InternalRun(QString &messages) override
    {
        return Body ? Body(*this, messages) : TScriptEngine::InternalRun(messages);
    }

private:
    QString FLanguage;
    QString FDescription;
    QString FExt;
};

} // namespace Tallowin::Test
