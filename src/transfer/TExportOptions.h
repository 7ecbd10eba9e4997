// The options of an export the user confirms in an option dialog: the target file and a
// description of what is exported, and the Boolean texts the option classes keep their choices in.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QString>

namespace Tallowin {

class IKeyValueSettings;

/// The base of every export's options: FileName (the target) and Source (a read-only
/// description of the exported data). Neither is stored by Load and Save of the descendants; the
/// shell remembers the last file per format itself. Owned by the command that exports; main
/// thread.
class TExportOptions : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Source READ Source WRITE SetSource)
public:
    Q_INVOKABLE explicit TExportOptions(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    const QString &FileName() const { return FFileName; }
    /// Stores a value that differs (case-sensitively), then announces "FileName".
    void SetFileName(const QString &value);
    const QString &Source() const { return FSource; }
    void SetSource(const QString &value);

private:
    QString FFileName;
    QString FSource;
};

/// A stored Boolean text: a number (0 off, anything else on) or "True"/"False" in any letter
/// case; anything else, an empty text included, gives fallback.
bool ReadBooleanText(const QString &text, bool fallback);
/// "-1" for on, "0" for off.
QString BooleanText(bool value);
/// The Boolean under key in the settings' name=value store.
bool LoadBooleanOption(const IKeyValueSettings &settings, const QString &key, bool fallback);

} // namespace Tallowin
