// A script component with every import unit of the kit and a writeln that collects the output.
#pragma once

#include "platform/pascalscript/TPSImportStandIns.h"
#include "platform/pascalscript/TPSImport_Classes.h"
#include "platform/pascalscript/TPSImport_DateUtils.h"
#include "platform/pascalscript/TPSScriptDebugger.h"

namespace Tallowin::PSTest {

struct TComponentFixture
{
    TPSDllPlugin Dll;
    TPSImport_Classes Classes;
    TPSImport_DateUtils DateUtils;
    TPSImport_Forms Forms;
    TPSScriptDebugger Debugger;
    QString Output;

    TComponentFixture()
    {
        Debugger.Plugins = {&Dll, &Classes, &DateUtils, &Forms};
        Debugger.OnCompile = [this](TPSScriptDebugger &, TPSCompiler &c) {
            c.AddFunction(QStringLiteral("procedure writeln(const s: string)"),
                          [this](TPSCallContext &ctx) { Output += ctx.Str(0) + QLatin1Char('\n'); });
            c.AddVariable(QStringLiteral("Application"), QStringLiteral("TApplication"));
        };
    }
    bool Compile(const QString &text)
    {
        Debugger.Script = text.split(QLatin1Char('\n'));
        return Debugger.Compile();
    }
    /// Compiles and runs: the output, or the compiler's messages, or the output and "error: " with the run's error.
    QString Run(const QString &text)
    {
        Output.clear();
        if (!Compile(text))
            return Debugger.CompilerMessages().join(QLatin1Char('\n'));
        if (!Debugger.Execute())
            return Output + QStringLiteral("error: ") + Debugger.LastError().Text;
        return Output;
    }
};

} // namespace Tallowin::PSTest
