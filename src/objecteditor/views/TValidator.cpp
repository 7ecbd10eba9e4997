/*
 * Refills a memo with the lines the context's Validate writes for the current source, both on
 * attaching and whenever the observed source reports a property change.
 */
#include "objecteditor/views/TValidator.h"

#include "foundation/ECustomException.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "ui/views/TQeltMemo.h"

namespace Tallowin {

TValidator::~TValidator()
{
    SetSource(nullptr);
}

void TValidator::AttachSource()
{
    if (Source()) {
        auto *notifier = qobject_cast<TNotifyPropertyChanged *>(Source());
        if (!notifier)
            throw ECustomException(QStringLiteral("Invalid class typecast"));
        notifier->AddObserver(this, &TValidator::SourceChanged);
    }
    // Also runs for a null source, which leaves the lines empty and so clears and hides the memo.
    Revalidate();
}

void TValidator::DetachSource()
{
    if (auto *notifier = qobject_cast<TNotifyPropertyChanged *>(Source()))
        notifier->RemoveObserver(this, &TValidator::SourceChanged);
}

void TValidator::SourceChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    // The whole object is validated again whichever property changed, so sender and name are not
    // needed.
    Revalidate();
}

void TValidator::Revalidate()
{
    if (!FMemo)
        return;
    QStringList lines;
    if (Source() && FContext)
        FContext->Validate(Source(), lines);
    FMemo->SetText(lines.join(QLatin1Char('\n')));
    FMemo->setVisible(Source() != nullptr && !FMemo->Text().isEmpty());
}

} // namespace Tallowin
