// The grammar parser, the statement analysis and the rendering: a text that parses renders to a
// text that parses again and renders the same.
#include "FuzzInput.h"
#include "sql/TSQLiteHelperParser.h"
#include "sql/TSQLiteParser.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Tallowin;
    const QString text = Fuzz::InputText(data, size);
    {
        TSQLiteParser analysis;
        analysis.SetSQL(text);
        QStringList tables;
        analysis.GetTableNames(tables);
        (void)analysis.GetSQLCommand();
        (void)analysis.GetOrderBy();
        (void)analysis.HasExpressionColumns();
    }
    TSQLiteHelperParser first;
    first.SetSQL(text);
    if (!first.Successful())
        return 0;
    const QString rendered = first.SQLList().Text();
    TSQLiteHelperParser second;
    second.SetSQL(rendered);
    if (!second.Successful() || second.SQLList().Text() != rendered)
        std::abort();
    return 0;
}
