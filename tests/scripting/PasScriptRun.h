// Runs Pascal scripts on the registered engine for the tests: the output, or the run's last message
// when it fails.
#pragma once

#include "scripting/TPasScriptEngineExt.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace Tallowin::Test {

/// The engine with its output collected.
struct TPasScriptRun
{
    TPasScriptEngineExt Engine;
    QString Output;
    QString Messages;

    TPasScriptRun()
    {
        Engine.SetOnPrint([this](IScriptEngine *, const QString &value) { Output += value; });
    }
    /// Runs the script: its output, followed by "error: " and the text of the last message (without
    /// its place) when the run failed.
    QString Run(const QString &script)
    {
        Output.clear();
        Engine.SetScript(script);
        if (Engine.Run(Messages))
            return Output;
        // The last message; an engine error's text may go on over more lines (the statement): its first.
        qsizetype start = std::max(Messages.lastIndexOf(QStringLiteral("[Runtime error]")),
                                   Messages.lastIndexOf(QStringLiteral("[Error]")));
        QString last = Messages.mid(std::max<qsizetype>(0, start));
        const qsizetype text = last.indexOf(QStringLiteral("): "));
        last = text < 0 ? last : last.mid(text + 3);
        return Output + QStringLiteral("error: ") + last.left(last.indexOf(QLatin1Char('\n'))).trimmed();
    }
    /// Runs statements inside a main block with the given variable declarations.
    QString RunBody(const QString &body, const QString &vars = QString())
    {
        return Run((vars.isEmpty() ? QString() : QStringLiteral("var\n") + vars + QLatin1Char('\n')) +
                   QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
    }
};

} // namespace Tallowin::Test
