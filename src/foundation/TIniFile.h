// A small reader and writer of ini text files ("debug.ini", the program's own ini file).
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The contents of one ini file, read when constructed. Section and key names compare
/// ignoring case; values are trimmed. A missing or unreadable file reads as empty.
/// A value object used by one thread at a time.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    /// The value as a decimal integer; the default when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    /// True for a non-zero integer or "true", false for 0 or "false"; otherwise the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    /// Replaces the value, or adds the key (and the section) at the end of its section.
    void WriteString(const QString &section, const QString &key, const QString &value);
    /// Writes the text back to the file; false when that fails.
    bool UpdateFile() const;

private:
    int FindSection(const QString &section) const;
    int FindKey(int sectionLine, const QString &key) const;

    QString FFileName;
    QStringList FLines;
};

} // namespace Tallowin
