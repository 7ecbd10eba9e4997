// The localizer every user-visible text passes through; English is the only language so far.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QStringList>

namespace Tallowin {

/// The process-wide localizer (Localizer()). No language files are read yet, so the languages
/// are "English" alone and every text is its English lookup key. Main thread.
class TLocalizer : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QStringList Languages READ Languages)
    Q_PROPERTY(QString CurrentLanguage READ CurrentLanguage WRITE SetCurrentLanguage)
    Q_PROPERTY(QString Language READ Language WRITE SetLanguage)
public:
    Q_INVOKABLE explicit TLocalizer(QObject *parent = nullptr);

    /// The names of the known languages, sorted; "English" always.
    const QStringList &Languages() const { return FLanguages; }
    /// The language of this run's lookups ("English" at start).
    const QString &CurrentLanguage() const { return FCurrentLanguage; }
    void SetCurrentLanguage(const QString &value);
    /// The language chosen in the settings; takes effect at the next start.
    const QString &Language() const { return FLanguage; }
    void SetLanguage(const QString &value);

    /// Reads the language files; there are none yet, so the dictionary stays empty.
    void LoadLanguages();
    /// The text of textId in the current language. With the empty dictionary: textId itself when
    /// CurrentLanguage is exactly "English", else "###" + textId in upper case + "###".
    QString Localize(const QString &textId) const;

private:
    QStringList FLanguages{QStringLiteral("English")};
    QString FCurrentLanguage = QStringLiteral("English");
    QString FLanguage = QStringLiteral("English");
};

/// The process-wide localizer, created on first use.
TLocalizer &Localizer();

} // namespace Tallowin
