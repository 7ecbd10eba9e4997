// The highlighter base of the code editors: attributes, the line scanner contract and a
// small string list that announces its changes.
#pragma once

#include "foundation/IJSONObjectSerializer.h"
#include "ui/TColor.h"
#include "ui/TFont.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <vector>

namespace Tallowin {

/// Colours and font style of one kind of token. Owned by its highlighter; main thread.
class TSynHighlighterAttributes : public QObject
{
    Q_OBJECT
    // Colours are published as their numbers, the form the settings file stores.
    Q_PROPERTY(qint32 Background READ BackgroundValue WRITE SetBackgroundValue)
    Q_PROPERTY(qint32 Foreground READ ForegroundValue WRITE SetForegroundValue)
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
    qint32 BackgroundValue() const { return FBackground.Value; }
    void SetBackgroundValue(qint32 value) { SetBackground(TColor(value)); }
    qint32 ForegroundValue() const { return FForeground.Value; }
    void SetForegroundValue(qint32 value) { SetForeground(TColor(value)); }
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
/// nothing, so copying a highlighter's published properties leaves it as it is; the settings
/// file holds it as {"Type":"TStringList","Value":{"Items":[...]}}.
class TStringList : public QObject, public IJSONObjectSerializer
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStringList(QObject *parent = nullptr);

    TJSONValue ToJSON() const override;
    /// Errors: "Invalid class typecast" when "Items" is no array of texts.
    void FromJSON(const TJSONValue &content) override;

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

/// The editor kit's options of a highlighter, kept so that the stored form carries them; the
/// editors here read none of them. Owned by its highlighter; main thread.
class TSynEditHighlighterOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AutoDetectEnabled MEMBER AutoDetectEnabled)
    Q_PROPERTY(int AutoDetectLineLimit MEMBER AutoDetectLineLimit)
    Q_PROPERTY(QString AutoDetectMatchExpression MEMBER AutoDetectMatchExpression)
    Q_PROPERTY(QString DefaultExtension MEMBER DefaultExtension)
    Q_PROPERTY(QString LineCommentarEnd MEMBER LineCommentarEnd)
    Q_PROPERTY(QString LineCommentarStart MEMBER LineCommentarStart)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(bool Visible MEMBER Visible)
public:
    Q_INVOKABLE explicit TSynEditHighlighterOptions(QObject *parent = nullptr) : QObject(parent) {}

    void Assign(const TSynEditHighlighterOptions &source);

    bool AutoDetectEnabled = false;
    int AutoDetectLineLimit = 0;
    QString AutoDetectMatchExpression;
    QString DefaultExtension;
    QString LineCommentarEnd;
    QString LineCommentarStart;
    QString Title;
    bool Visible = true;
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
    Q_PROPERTY(Tallowin::TSynEditHighlighterOptions *Options READ Options WRITE SetOptions)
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
    TSynEditHighlighterOptions *Options() const { return FOptions; }
    /// Copies the values of value (the property is never replaced).
    void SetOptions(TSynEditHighlighterOptions *value);

    /// The attributes in the order they were added.
    const std::vector<TSynHighlighterAttributes *> &Attributes() const { return FAttributes; }
    /// The attribute of a standard role (`TSynDefaultAttribute`); null for a role the
    /// highlighter has none for.
    virtual TSynHighlighterAttributes *GetDefaultAttribute(int index) const;
    virtual QString GetLanguageName() const = 0;
    virtual QString GetFriendlyLanguageName() const { return GetLanguageName(); }
    virtual QString SampleSource() const { return {}; }
    /// Copies the attributes (matched by name) and the published settings of source.
    virtual void Assign(const TSynCustomHighlighter &source);
    /// The attribute of that internal name; null when there is none.
    TSynHighlighterAttributes *AttributeByName(const QString &name) const;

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
    /// The attributes of the six standard roles, in the order of `TSynDefaultAttribute`.
    void SetDefaultAttributes(std::array<TSynHighlighterAttributes *, 6> attributes) { FDefaults = attributes; }
    /// The setter of a published attribute: copies the values of value into own (the property
    /// is never replaced).
    static void AssignAttribute(TSynHighlighterAttributes *own, const TSynHighlighterAttributes *value);
    /// Character at i, 0 past the end of the line.
    QChar At(qsizetype i) const { return i < FLine.size() ? FLine[i] : QChar(0); }

    QStringView FLine;
    qsizetype FRun = 0;
    qsizetype FTokenPos = 0;

private:
    std::vector<TSynHighlighterAttributes *> FAttributes; // parented to this
    TSynEditHighlighterOptions *FOptions;                 // child
    std::array<TSynHighlighterAttributes *, 6> FDefaults{};
    int FTag = 0;
    QString FDefaultFilter;
    bool FEnabled = true;
};

} // namespace Tallowin
