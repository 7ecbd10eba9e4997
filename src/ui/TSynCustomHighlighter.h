// The highlighter base of the code editors: attributes, the line scanner contract and a
// small string list that announces its changes.
#pragma once

#include "ui/TColor.h"
#include "ui/TFont.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace Tallowin {

/// Colours and font style of one kind of token. Owned by its highlighter; main thread.
class TSynHighlighterAttributes : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TColor Background READ Background WRITE SetBackground)
    Q_PROPERTY(Tallowin::TColor Foreground READ Foreground WRITE SetForeground)
    Q_PROPERTY(Tallowin::TFont::TFontStyles Style READ Style WRITE SetStyle)
public:
    TSynHighlighterAttributes(const QString &name, const QString &caption, QObject *parent = nullptr);

    /// The fixed internal name ("Comment", "ReservedWord", ...).
    QString Name() const { return FName; }
    /// The display name.
    QString Caption() const { return FCaption; }

    TColor Background() const { return FBackground; }
    void SetBackground(TColor value);
    TColor Foreground() const { return FForeground; }
    void SetForeground(TColor value);
    TFont::TFontStyles Style() const { return FStyle; }
    void SetStyle(TFont::TFontStyles value);

    /// Copies colours and style.
    void Assign(const TSynHighlighterAttributes &source);

Q_SIGNALS:
    void Changed();

private:
    QString FName;
    QString FCaption;
    TColor FBackground = NoColor;
    TColor FForeground = NoColor;
    TFont::TFontStyles FStyle;
};

/// A list of words whose every change raises `Changed`, once per update bracket. It publishes
/// nothing, so copying a highlighter's published properties leaves it as it is.
class TSynStringList : public QObject
{
    Q_OBJECT
public:
    explicit TSynStringList(QObject *parent = nullptr);

    const QStringList &Strings() const { return FStrings; }
    int Count() const { return int(FStrings.size()); }
    void SetStrings(const QStringList &strings);
    void Add(const QString &text);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

Q_SIGNALS:
    void Changed();

protected:
    /// Raises `Changed` unless an update bracket is open.
    virtual void DoChanged();

private:
    void MarkChanged();

    QStringList FStrings;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

/// The standard attribute roles a highlighter answers through `GetDefaultAttribute`.
enum class TSynDefaultAttribute { Comment = 0, Identifier = 1, Keyword = 2, String = 3, Whitespace = 4, Symbol = 5 };

/// Base of the editors' highlighters: published name, tag, file filter and switch, the
/// attribute list, and the contract of the line scanner the lexers drive: `SetLine`, then
/// `Next` until `GetEol`, with the range carried from one line to the next. Main thread.
class TSynCustomHighlighter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString DefaultFilter READ DefaultFilter WRITE SetDefaultFilter)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TSynCustomHighlighter(QObject *parent = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString &value) { setObjectName(value); }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    QString DefaultFilter() const { return FDefaultFilter; }
    void SetDefaultFilter(const QString &value) { FDefaultFilter = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    /// The attributes in the order they were added.
    const std::vector<TSynHighlighterAttributes *> &Attributes() const { return FAttributes; }
    virtual TSynHighlighterAttributes *GetDefaultAttribute(int index) const;
    virtual QString GetLanguageName() const = 0;
    virtual QString GetFriendlyLanguageName() const { return GetLanguageName(); }
    virtual QString SampleSource() const { return {}; }
    /// Copies the attributes (matched by name) and the published settings of source.
    virtual void Assign(const TSynCustomHighlighter &source);

    // --- the scanner ---
    /// Starts scanning a line (without its line break).
    virtual void SetLine(QStringView line);
    virtual void Next() = 0;
    bool GetEol() const { return FRun > FLine.size(); }
    virtual int GetRange() const = 0;
    virtual void SetRange(int value) = 0;
    virtual void ResetRange() = 0;
    virtual int GetTokenKind() const = 0;
    virtual TSynHighlighterAttributes *GetTokenAttribute() const = 0;
    /// Start and length of the current token in the line, in UTF-16 units.
    int GetTokenPos() const { return FTokenPos; }
    int GetTokenLength() const { return int(FRun - FTokenPos); }
    QStringView GetToken() const;

Q_SIGNALS:
    /// The highlighting rules or colours changed; editors restyle.
    void HighlightChanged();

protected:
    TSynHighlighterAttributes *AddAttribute(const QString &name, const QString &caption, TFont::TFontStyles style);
    /// Character at i, 0 past the end of the line.
    QChar At(qsizetype i) const { return i < FLine.size() ? FLine[i] : QChar(0); }

    QStringView FLine;
    qsizetype FRun = 0;
    qsizetype FTokenPos = 0;

private:
    std::vector<TSynHighlighterAttributes *> FAttributes; // parented to this
    int FTag = 0;
    QString FDefaultFilter;
    bool FEnabled = true;
};

} // namespace Tallowin
