// Styling a 10 MB SQL script: the script (tables with quoted and bracketed names, inserts with
// strings, numbers and blob literals, line and block comments, strings and comments over several
// lines, triggers) is loaded into one offscreen editor per lexer and styled whole, with our lexer
// over the SQLite highlighter and with QScintilla's own SQL lexer as the reference. Prints the
// scanner's throughput without an editor, both styling times, and last the speed ratio
// (reference time / ours).
#include "BenchWatches.h"
#include "sql/SQLQuoting.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltSynLexer.h"

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexersql.h>
#undef signals
#undef slots

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Tallowin;

namespace {

QString MakeScript(qsizetype size)
{
    QString script;
    script.reserve(size + 4096);
    int n = 0;
    while (script.size() < size) {
        ++n;
        script += QStringLiteral("-- table %1\nCREATE TABLE \"orders %1\" ([id] INTEGER PRIMARY KEY, `name` TEXT, "
                                 "amount REAL, data BLOB);\n")
                      .arg(n);
        for (int i = 0; i < 20; ++i)
            script += QStringLiteral("INSERT INTO [orders %1] VALUES (%2, 'name ''%2''', %2.5, x'0a0b0c'); "
                                     "/* row %2 */\n")
                          .arg(n)
                          .arg(i);
        script += QStringLiteral("/* a comment\n   over two lines */\nINSERT INTO t VALUES ('a string\nover two "
                                 "lines');\n");
        script += QStringLiteral("CREATE TRIGGER tr_%1 AFTER INSERT ON [orders %1]\nBEGIN\n  UPDATE t SET c = "
                                 "coalesce(c, 0) + 1 WHERE id = new.id;\nEND;\n")
                      .arg(n);
    }
    return script;
}

double StyleWhole(QsciScintilla &editor)
{
    QElapsedTimer timer;
    timer.start();
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    LoadDefaultKeywords();
    const QString script = MakeScript(10 * 1024 * 1024);
    const qsizetype bytes = script.toUtf8().size();

    TQeltSynSQLiteSyn highlighter;
    {
        QElapsedTimer timer;
        timer.start();
        qint64 tokens = 0;
        for (QStringView line : QStringView(script).split(u'\n')) {
            highlighter.SetLine(line);
            while (!highlighter.GetEol()) {
                highlighter.Next();
                ++tokens;
            }
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("tokenizer: %lld tokens, %.1f MB/s\n", static_cast<long long>(tokens),
                    double(bytes) / 1048576.0 / (ms / 1000.0));
    }

    QsciScintilla ours;
    ours.setUtf8(true);
    TQeltSynLexer lexer(&highlighter);
    ours.setLexer(&lexer);
    ours.setText(script);
    const double oursMs = StyleWhole(ours);

    QsciScintilla reference;
    reference.setUtf8(true);
    QsciLexerSQL sqlLexer;
    reference.setLexer(&sqlLexer);
    reference.setText(script);
    const double referenceMs = StyleWhole(reference);

    std::printf("script: %.1f MB\n", double(bytes) / 1048576.0);
    std::printf("our lexer: %.1f ms\n", oursMs);
    std::printf("QsciLexerSQL: %.1f ms\n", referenceMs);
    std::printf("speed ratio: %.2f\n", referenceMs / oursMs);
    return 0;
}
