// The filter language: any text is read and run against a record without crashing or hanging.
#include "FuzzInput.h"
#include "datasets/TDLExpr.h"
#include "foundation/ECustomException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Tallowin;
    TDLExpr expr;
    expr.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    expr.SetTimeFormat(QStringLiteral("hh:mm:ss"));
    expr.OnGetIdentifier = [](const QString &name, QVariant &value) {
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            value = 1;
        else if (name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("Ann");
    };
    expr.SetExpression(Fuzz::InputText(data, size));
    for (int run = 0; run < 2; ++run) {
        try {
            expr.Execute();
        } catch (const ECustomException &) {
            // a value that does not compare or convert is the user's error, reported as such
        }
    }
    return 0;
}
