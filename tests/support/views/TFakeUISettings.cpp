/*
 * Gives a test in-memory UI settings and puts them, or a text popup, behind the service registry.
 * The first Use call for a pair of types registers one factory. That factory reads the shared
 * Current slot when it is asked, so later calls only replace the slot's content.
 */
#include "support/views/TFakeUISettings.h"

#include "foundation/TServices.h"
#include "ui/TQeltSyntaxHighlighterList.h"

namespace Tallowin::Test {

TFakeUISettings::TFakeUISettings()
{
    FEditorFont->SetName(QStringLiteral("DejaVu Sans Mono"));
    FEditorFont->SetSize(10);
}

void TFakeUISettings::Assign(const std::unique_ptr<TFont> &font, TFont *value, const char *name)
{
    if (!value || *value == *font)
        return;
    font->Assign(*value);
    NotifyPropertyChanged(QString::fromLatin1(name));
}

TQeltSyntaxHighlighterList *TFakeUISettings::Highlighters() const
{
    return &GlobalHighlighters();
}

namespace {

// One slot per pair of types; the factory's lambda and Use must name the same pair to share it.
template <class TClass, class I> std::shared_ptr<TClass> &Current()
{
    static std::shared_ptr<TClass> instance;
    return instance;
}

template <class TClass, class I> void Use(std::shared_ptr<TClass> value)
{
    static const bool registered = [] {
        RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<TClass, I>>(
            std::function<std::shared_ptr<TClass>()>([] { return Current<TClass, I>(); })));
        return true;
    }();
    Q_UNUSED(registered);
    Current<TClass, I>() = std::move(value);
}

} // namespace

void UseUISettings(std::shared_ptr<TFakeUISettings> settings)
{
    Use<TFakeUISettings, IUISettings>(std::move(settings));
}

void UseTextPopup(std::shared_ptr<IQeltTextPopup> popup)
{
    Use<IQeltTextPopup, IQeltTextPopup>(std::move(popup));
}

} // namespace Tallowin::Test
