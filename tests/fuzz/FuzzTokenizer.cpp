// The tokenizer, the script splitter and the reflow: no input crashes them, and a reflow of a
// reflowed text gives it back.
#include "FuzzInput.h"
#include "sql/SplitSQLScript.h"
#include "sql/TTokenizer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Tallowin;
    const QString text = Fuzz::InputText(data, size);
    TTokenizer tokenizer;
    tokenizer.SetText(text);
    for (int i = 0; i < tokenizer.TokenCount(); ++i)
        (void)tokenizer.Tokens(i);
    (void)SplitSQLScript(text);
    const QString once = ReflowSQLText(text);
    if (ReflowSQLText(once) != once)
        std::abort();
    return 0;
}
