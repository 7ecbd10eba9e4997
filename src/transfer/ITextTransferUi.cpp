/*
 * Holds the one installed implementation in a function-local static, made on first use, so callers
 * need no initialisation order.
 */
#include "transfer/ITextTransferUi.h"

namespace Tallowin {

namespace {

std::shared_ptr<ITextTransferUi> &InstalledUi()
{
    static std::shared_ptr<ITextTransferUi> ui;
    return ui;
}

} // namespace

ITextTransferUi *TextTransferUi()
{
    return InstalledUi().get();
}

void SetTextTransferUi(std::shared_ptr<ITextTransferUi> ui)
{
    InstalledUi() = std::move(ui);
}

} // namespace Tallowin
