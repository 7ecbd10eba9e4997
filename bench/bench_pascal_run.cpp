// Runs three workloads with the Pascal Script kit and, in the same run, the same algorithms in a fresh state of
// Lua 5.1 (each language's idiom): a sieve of Eratosthenes up to 1,000,000 three times, the text of the numbers
// 1 to 300,000 joined by commas, and a recursive fib(32). Each side checks its results.

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

using namespace Tallowin;

namespace {

// One algorithm in both languages. The Pascal text hands its result to Check, the Lua chunk
// returns it, and both must equal Expected.
struct TWorkload
{
    const char *Name;
    const char *Pascal;
    const char *Lua;
    qint64 Expected;
};

// The sieve empties its array in each round and sizes it to N + 1 so that index N exists. The
// string length can be checked by hand: the numbers 1 to 300,000 have 1,688,895 digits, and
// 300,000 commas make 1,988,895.
const TWorkload Workloads[] = {
    {"sieve",
     "var\n  Prime: array of Boolean;\n  I, J, N, Count, Round: Integer;\nbegin\n  N := 1000000;\n"
     "  for Round := 1 to 3 do\n  begin\n    SetLength(Prime, 0);\n    SetLength(Prime, N + 1);\n"
     "    for I := 2 to N do\n      Prime[I] := True;\n    I := 2;\n    while I * I <= N do\n    begin\n"
     "      if Prime[I] then\n      begin\n        J := I * I;\n        while J <= N do\n        begin\n"
     "          Prime[J] := False;\n          J := J + I;\n        end;\n      end;\n      Inc(I);\n    end;\n"
     "    Count := 0;\n    for I := 2 to N do\n      if Prime[I] then\n        Inc(Count);\n  end;\n"
     "  Check(Count);\nend.",
     "local count\nfor round = 1, 3 do\n  local p = {}\n  local n = 1000000\n  for i = 2, n do p[i] = true end\n"
     "  local i = 2\n  while i * i <= n do\n    if p[i] then\n      local j = i * i\n"
     "      while j <= n do p[j] = false; j = j + i end\n    end\n    i = i + 1\n  end\n  count = 0\n"
     "  for i = 2, n do if p[i] then count = count + 1 end end\nend\nreturn count",
     78498},
    {"string",
     "var\n  S: string;\n  I: Integer;\nbegin\n  S := '';\n  for I := 1 to 300000 do\n"
     "    S := S + IntToStr(I) + ',';\n  Check(Length(S));\nend.",
     "local t = {}\nfor i = 1, 300000 do t[#t + 1] = tostring(i) .. ',' end\nlocal s = table.concat(t)\nreturn #s",
     1988895},
    {"fib",
     "function Fib(N: Integer): Integer;\nbegin\n  if N < 2 then\n    Result := N\n  else\n"
     "    Result := Fib(N - 1) + Fib(N - 2);\nend;\n\nbegin\n  Check(Fib(32));\nend.",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\nreturn fib(32)", 2178309},
};

// Compiling happens before the timer starts, so the returned time covers creating the executor and
// running the program. When compiling fails, result keeps the caller's value.
double RunPascal(const TWorkload &w, qint64 &result)
{
    TPSCompiler c;
    // The scripts can call IntToStr and Check only because they are registered here. Check writes
    // through a reference to the caller's variable, which therefore has to live until the run has
    // ended.
    c.OnCompile = [&result](TPSCompiler &self) {
        TPSExec::RegisterRuntimeClasses(self);
        self.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"),
                         [](TPSCallContext &ctx) { ctx.Result->S = QString::number(ctx.Int(0)); });
        self.AddFunction(QStringLiteral("procedure Check(Value: Int64)"),
                         [&result](TPSCallContext &ctx) { result = ctx.Int(0); });
    };
    if (!c.Compile(QString::fromLatin1(w.Pascal))) {
        std::fprintf(stderr, "%s\n", qPrintable(c.MessageTexts().join(QLatin1Char('\n'))));
        return 0;
    }
    QElapsedTimer timer;
    timer.start();
    // The executor works on the program held by the compiler, so c must stay alive until exec is
    // gone; the order of declaration ensures that.
    TPSExec exec(c.Program());
    // A failed run is reported but its time is still returned; the caller notices the failure by
    // the result.
    if (!exec.Run())
        std::fprintf(stderr, "%s\n", qPrintable(exec.LastError().Text));
    return timer.nsecsElapsed() / 1e9;
}

// The returned time covers the whole life of the state: creating it, loading the chunk, running it
// and closing it.
double RunLua(const TWorkload &w, qint64 &result)
{
    QElapsedTimer timer;
    timer.start();
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // The call is made only if loading succeeded. Both leave their error message on top of the
    // stack, so one branch can print either; on success the single requested result lies there.
    if (luaL_loadstring(L, w.Lua) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    else
        result = static_cast<qint64>(lua_tonumber(L, -1));
    // Closing frees the strings of the state, so the message or result has to be read before this.
    lua_close(L);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double ours = 0, lua = 0;
    bool ok = true;
    for (const TWorkload &w : Workloads) {
        // Both start at 0, which no workload expects, so a side that never delivers a result is
        // reported as wrong.
        qint64 ourResult = 0, luaResult = 0;
        const double o = RunPascal(w, ourResult);
        const double l = RunLua(w, luaResult);
        std::printf("%-7s pascal %.3f s  lua %.3f s\n", w.Name, o, l);
        if (ourResult != w.Expected || luaResult != w.Expected) {
            std::printf("%s: wrong result (pascal %lld, lua %lld, expected %lld)\n", w.Name,
                        static_cast<long long>(ourResult), static_cast<long long>(luaResult),
                        static_cast<long long>(w.Expected));
            ok = false;
        }
        ours += o;
        lua += l;
    }
    // The ratio is taken over the summed times, so the longest workload weighs most. Above 1
    // Pascal is faster: 0.6 s for Lua against 1.2 s prints 0.500.
    std::printf("speed ratio: %.3f\n", lua / ours);
    // A wrong result does not stop the remaining workloads or the ratio; it only turns the exit
    // code to 1.
    return ok ? 0 : 1;
}
