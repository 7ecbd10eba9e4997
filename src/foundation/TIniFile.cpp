/*
 * Holds an INI file in memory as a list of text lines and edits that list directly, so comments,
 * blank lines and order survive a rewrite. The constructor loads the lines, FindSection and
 * FindKey turn names into line indexes, and the typed reads parse what ReadString returns.
 * WriteString changes the list alone; UpdateFile puts it on disk.
 */
#include "TIniFile.h"

#include <QFile>
#include <QSaveFile>

namespace Tallowin {

namespace {

bool IsSectionLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString SectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// The key of a "key=value" line; empty for comments and lines without "=".
QString KeyName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'))) {
        return QString();
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and a line that starts with "=" (0), which has no key.
    return equals <= 0 ? QString() : trimmed.left(equals).trimmed();
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    QFile file(fileName);
    // A file that cannot be opened leaves the list empty, so reads give their defaults.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FLines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one extra empty string: "a\nb\n" gives "a", "b" and
    // "". Kept, it would add a blank line with each load and save.
    if (!FLines.isEmpty() && FLines.last().isEmpty()) {
        FLines.removeLast();
    }
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = FindKey(FindSection(section), key);
    if (line < 0) {
        return defaultValue;
    }
    const QString &text = FLines.at(line);
    // Cuts at the first "=", so the value may contain more of them: "a=b=c" reads as "b=c".
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text = ReadString(section, key);
    bool ok = false;
    // Numbers are tried before words: "0" is false and "2" is true, while a word such as "yes"
    // falls through to the default.
    const int value = text.toInt(&ok);
    if (ok) {
        return value != 0;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = FindSection(section);
    if (sectionLine < 0) {
        FLines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        FLines.append(entry);
        return;
    }
    const int keyLine = FindKey(sectionLine, key);
    if (keyLine >= 0) {
        FLines[keyLine] = entry;
        return;
    }
    // After the section's last non-empty line, so that a blank separator line stays last.
    int insertAt = sectionLine + 1;
    // With the lines "[A]", "x=1", "", "[B]", a new key for A goes in at index 2, before the blank
    // line.
    for (int i = sectionLine + 1; i < FLines.size() && !IsSectionLine(FLines.at(i)); ++i) {
        if (!FLines.at(i).trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    FLines.insert(insertAt, entry);
}

bool TIniFile::UpdateFile() const
{
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray data;
    for (const QString &line : FLines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // QSaveFile replaces the target only on commit, so a short write skips that step and leaves
    // the old file as it was.
    return file.write(data) == data.size() && file.commit();
}

int TIniFile::FindSection(const QString &section) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        if (IsSectionLine(FLines.at(i)) && SectionName(FLines.at(i)).compare(section, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString &key) const
{
    // Accepts the -1 of a failed FindSection, so callers can nest the two lookups.
    if (sectionLine < 0) {
        return -1;
    }
    for (int i = sectionLine + 1; i < FLines.size() && !IsSectionLine(FLines.at(i)); ++i) {
        if (KeyName(FLines.at(i)).compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace Tallowin
