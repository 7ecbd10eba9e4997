/*
 * Supplies the building blocks of the text import and export dialogs: conversions between
 * encodings and radio buttons, file-name helpers, and functions that create groups and buttons
 * inside a given parent. The widgets belong to their Qt parents, while the group classes and the
 * reference parameters hold plain pointers to them, valid as long as the parent lives. A form
 * builds its groups, puts them in its layout, and then calls SizeAndTick, which needs that layout.
 */
#include "transfer/views/TextTransferForms_p.h"

#include "foundation/IAsync.h"
#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Tallowin {

TEncoding EncodingOfChoice(TTextEncodingChoice choice)
{
    switch (choice) {
    case TTextEncodingChoice::Ansi:
        return TEncoding::Ansi();
    case TTextEncodingChoice::Ascii:
        return TEncoding::FromName(QByteArrayLiteral("ASCII"));
    case TTextEncodingChoice::Utf8:
        return TEncoding::UTF8();
    case TTextEncodingChoice::Utf16LE:
        return TEncoding::UTF16LE();
    case TTextEncodingChoice::Utf16BE:
        return TEncoding::UTF16BE();
    }
    // Reached when an integer outside the enumeration was cast to it; UTF-8 is the answer then.
    return TEncoding::UTF8();
}

TTextEncodingChoice ChoiceOfEncoding(const TEncoding &encoding)
{
    if (encoding == TEncoding::UTF8())
        return TTextEncodingChoice::Utf8;
    if (encoding == TEncoding::UTF16LE())
        return TTextEncodingChoice::Utf16LE;
    if (encoding == TEncoding::UTF16BE())
        return TTextEncodingChoice::Utf16BE;
    // The three spellings name one character set; glibc reports ANSI_X3.4-1968 for the C locale.
    // Any other encoding, such as ISO-8859-1, becomes Ansi, so converting the choice back may give
    // a different encoding.
    const QByteArray name = encoding.Name().toUpper();
    if (name == "ASCII" || name == "US-ASCII" || name == "ANSI_X3.4-1968")
        return TTextEncodingChoice::Ascii;
    return TTextEncodingChoice::Ansi;
}

QString TextFileFilter()
{
    return Localize(QStringLiteral("CSV (comma, semicolon or custom delimited)")) + QStringLiteral(" (*.csv)|*.csv|") +
           Localize(QStringLiteral("TSV (tab delimited)")) + QStringLiteral(" (*.tsv)|*.tsv|") +
           Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*");
}

QString ChangeFileExt(const QString &fileName, const QString &ext)
{
    if (fileName.isEmpty())
        return fileName;
    // The dot counts only after the last slash. With ".tsv", "/a/data.csv" has dot 7 and slash 2
    // and gives "/a/data.tsv"; "/a.b/data" has dot 2 and slash 4 and gives "/a.b/data.tsv". With
    // neither present, both are -1 and ext is appended.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? fileName.left(dot) : fileName) + ext;
}

QString WithTrailingSeparator(const QString &folder)
{
    // "/tmp" becomes "/tmp/" and the root "/" stays as it is, so a file name can be appended
    // directly.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

bool AskWarningYesNo(const QString &text)
{
    // Without a message dialog the answer is No, so a caller doesn't go ahead on a question nobody
    // saw.
    IMessageDialog *dialog = MessageDialog();
    return dialog && dialog->MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0,
                                        std::nullopt) == static_cast<int>(TModalResult::mrYes);
}

// --- encoding group ---

TEncodingGroup::TEncodingGroup(QWidget *parent)
{
    FBox = new QGroupBox(Localize(QStringLiteral("Encoding")), parent);
    FBox->setObjectName(QStringLiteral("gbEncoding"));
    auto *layout = new QVBoxLayout(FBox);
    // The order must match TTextEncodingChoice: Choice() and SetChoice() convert between a
    // button's position and the enumeration value by a plain cast.
    const struct
    {
        const char *Name;
        const char *Caption;
    } buttons[] = {{"rbAnsi", "Default ANSI code page"},
                   {"rbAscii", "ASCII"},
                   {"rbUtf8", "UTF-8"},
                   {"rbUtf16LE", "UTF-16le"},
                   {"rbUtf16BE", "UTF-16be"}};
    for (const auto &button : buttons) {
        auto *radio = new QRadioButton(Localize(QString::fromLatin1(button.Caption)), FBox);
        radio->setObjectName(QLatin1String(button.Name));
        layout->addWidget(radio);
        FButtons.append(radio);
    }
    layout->addStretch(1);
}

std::optional<TTextEncodingChoice> TEncodingGroup::Choice() const
{
    // The third button, at index 2, gives Utf8.
    for (qsizetype i = 0; i < FButtons.size(); ++i) {
        if (FButtons.at(i)->isChecked())
            return static_cast<TTextEncodingChoice>(i);
    }
    return std::nullopt;
}

void TEncodingGroup::SetChoice(TTextEncodingChoice choice)
{
    // Radio buttons with the same parent exclude each other, so checking this one clears the rest.
    FButtons.at(static_cast<int>(choice))->setChecked(true);
}

std::optional<TEncoding> TEncodingGroup::Encoding() const
{
    const std::optional<TTextEncodingChoice> choice = Choice();
    return choice ? std::optional<TEncoding>(EncodingOfChoice(*choice)) : std::nullopt;
}

// --- delimiter group ---

TDelimiterGroup::TDelimiterGroup(QWidget *parent, const QString &otherSuffix)
{
    FBox = new QGroupBox(Localize(QStringLiteral("Delimiter")), parent);
    FBox->setObjectName(QStringLiteral("gbDelimiter"));
    auto *layout = new QVBoxLayout(FBox);
    // Buttons that fill a row of their own; "Other" is built separately because it shares its row
    // with the edit. All four have FBox as parent, which keeps them mutually exclusive despite the
    // nested layout.
    const auto add = [this, layout](const char *name, const QString &caption) {
        auto *radio = new QRadioButton(caption, FBox);
        radio->setObjectName(QLatin1String(name));
        layout->addWidget(radio);
        return radio;
    };
    FComma = add("rbComma", Localize(QStringLiteral("Comma")));
    FSemicolon = add("rbSemicolon", Localize(QStringLiteral("Semicolon")));
    FTab = add("rbTab", Localize(QStringLiteral("Tab")));
    auto *otherRow = new QHBoxLayout;
    FOther = new QRadioButton(Localize(QStringLiteral("Other")) + otherSuffix, FBox);
    FOther->setObjectName(QStringLiteral("rbOther"));
    otherRow->addWidget(FOther);
    FOtherEdit = new TQeltEdit(FBox);
    FOtherEdit->setObjectName(QStringLiteral("edOther"));
    // Delimiter() returns a single QChar, so the edit takes no more than one.
    FOtherEdit->setMaxLength(1);
    FOtherEdit->setFixedWidth(4 * UxGuide().GetHorzBaseUnits() + UxGuide().GetTextBoxHeight());
    otherRow->addWidget(FOtherEdit);
    otherRow->addStretch(1);
    layout->addLayout(otherRow);
    layout->addStretch(1);
}

QChar TDelimiterGroup::Delimiter() const
{
    if (FComma->isChecked())
        return QLatin1Char(',');
    if (FSemicolon->isChecked())
        return QLatin1Char(';');
    if (FTab->isChecked())
        return QLatin1Char('\t');
    if (FOther->isChecked() && !FOtherEdit->Text().isEmpty())
        return FOtherEdit->Text().at(0);
    // The null character tells the caller that there is no usable delimiter yet.
    return QChar();
}

void TDelimiterGroup::SetDelimiter(QChar value)
{
    if (value == QLatin1Char(','))
        FComma->setChecked(true);
    else if (value == QLatin1Char(';'))
        FSemicolon->setChecked(true);
    else if (value == QLatin1Char('\t'))
        FTab->setChecked(true);
    else {
        // The edit is filled before the button is checked, so code reacting to the toggle already
        // finds the new character. The three fixed delimiters leave the edit's text alone.
        FOtherEdit->SetText(value.isNull() ? QString() : QString(value));
        FOther->setChecked(true);
    }
}

void TDelimiterGroup::AddRow(QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(FBox->layout());
    // The constructor's stretch stays last. With its five items (three buttons, the "Other" row,
    // the stretch) the first added widget goes to index 4 and the next to 5, so rows appear in the
    // order of the calls.
    layout->insertWidget(layout->count() - 1, widget);
}

QGroupBox *CreateLogGroup(QWidget *parent, TQeltMemo *&memo)
{
    auto *box = new QGroupBox(Localize(QStringLiteral("Log")), parent);
    box->setObjectName(QStringLiteral("gbLog"));
    auto *layout = new QVBoxLayout(box);
    memo = new TQeltMemo(box);
    memo->setObjectName(QStringLiteral("memLog"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for three lines of text plus the frame's two edges and a small allowance.
    memo->setMinimumHeight(3 * memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() + 8);
    layout->addWidget(memo);
    return box;
}

QGroupBox *CreateFileNameGroup(QWidget *parent, const QString &objectName, const QString &title,
                               const QString &labelSuffix, TQeltEdit *&edit, TQeltButton *&browse)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    auto *row = new QHBoxLayout(box);
    auto *label = new TQeltLabel(box);
    label->setObjectName(QStringLiteral("lblFileName"));
    label->SetCaption(Localize(QStringLiteral("File Name")) + labelSuffix);
    row->addWidget(label);
    edit = new TQeltEdit(box);
    edit->setObjectName(QStringLiteral("edFileName"));
    // The buddy gives the edit the focus when the label's mnemonic is pressed, if its caption has
    // one.
    label->setBuddy(edit);
    row->addWidget(edit, 1);
    browse = new TQeltButton(box);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->SetCaption(QStringLiteral("..."));
    // As wide as a text box is high, which suits the three dots.
    browse->setFixedWidth(UxGuide().GetTextBoxHeight());
    row->addWidget(browse);
    return box;
}

void AddStartAndClose(QWidget *form, QBoxLayout *layout, TQeltButton *&start, TQeltButton *&close)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    start = new TQeltButton(form);
    start->setObjectName(QStringLiteral("btnStart"));
    start->SetCaption(Localize(QStringLiteral("Start")));
    // Nothing here enables the button again; that is left to the form.
    start->setEnabled(false);
    buttons->addWidget(start);
    close = new TQeltButton(form);
    close->setObjectName(QStringLiteral("btnClose"));
    close->SetCaption(Localize(QStringLiteral("Close")));
    // The cancel role and the modal result let the button end the dialog without a click handler.
    close->SetCancel(true);
    close->SetModalResult(static_cast<int>(TModalResult::mrCancel));
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

std::shared_ptr<IAsync> SizeAndTick(QDialog &form, int vertUnits, int horzUnits, std::function<void()> tick)
{
    IUxGuide &guide = UxGuide();
    // The minimum comes first because the resize below reads it back: a requested size smaller
    // than the layout's minimum is raised to it.
    form.setMinimumSize(form.layout()->minimumSize());
    form.resize(std::max(horzUnits * guide.GetHorzBaseUnits(), form.minimumWidth()),
                std::max(vertUnits * guide.GetVertBaseUnits(), form.minimumHeight()));
    std::shared_ptr<IAsync> async = CreateAsync(&form);
    // Adapts the void tick to the bool function DoEvery expects, with a constant true as its
    // result. Whatever tick captures must outlive the returned handle, which the form has to keep
    // for the ticking to go on.
    async->DoEvery(TThreadBoolFunction([tick = std::move(tick)] {
                       tick();
                       return true;
                   }),
                   100);
    return async;
}

} // namespace Tallowin
