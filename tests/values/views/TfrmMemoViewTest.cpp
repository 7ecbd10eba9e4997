// The text editor as a user meets it: opened on a real table's cell, edited, confirmed or
// cancelled; line breaks, wrapping, links, the character count, read-only cells, files, and
// the full-value read with its Stop.
#include "values/views/TfrmMemoView.h"

#include "ValueEditorTestSupport.h"
#include "foundation/ECustomException.h"
#include "ui/IEditorTheme.h"
#include "ui/TColor.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "values/views/ValueEditorForms_p.h"

#include <QApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Runs action on the text editor once it shows (its text loaded), then closes it with button.
void OnTextEditor(std::function<void(TfrmMemoView &)> action, const QString &button = QStringLiteral("btnOK"))
{
    // The modal editor blocks EditText until it closes, so the action is queued first and runs
    // inside the dialog's own event loop.
    OnNextModalWindow([action = std::move(action), button](QWidget *window) {
        auto *form = qobject_cast<TfrmMemoView *>(window);
        QVERIFY(form);
        QTRY_VERIFY(form->Loaded());
        action(*form);
        // The button is clicked in every case, so a test that closes the editor another way, such
        // as with Escape, calls OnNextModalWindow directly.
        form->findChild<TQeltButton *>(button)->click();
    });
}

/// Notes (and closes) any modal window that opens while it lives.
struct TModalWatch
{
    TModalWatch()
    {
        Timer.setInterval(20);
        // A modal dialog runs a nested event loop in which timers still fire, so polling finds a
        // window even while the test is blocked. The timer is a member, so the connection ends
        // with the watch and the captured pointer cannot outlive it.
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                Opened = true;
                // Closing the window lets the blocked call return, so an unexpected dialog becomes
                // a failed check and not a hanging test.
                window->close();
            }
        });
        Timer.start();
    }

    QTimer Timer;
    bool Opened = false;
};

// The tests read panel 0 for the modified mark, 1 for the caret position, 2 for the field name and
// 3 for the character count.
QString PanelText(TfrmMemoView &form, int index)
{
    return form.StatusBar()->Panel(index)->text();
}

} // namespace

// Tests that write go through EditText on a real one-cell table and check the dataset's state or
// the stored bytes. Tests of the editor alone build a TfrmMemoView and fill it with LoadText, with
// no field behind it. QTest runs init before and cleanup after each test and data row.
class TfrmMemoViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TValueEditorServices::Instance().Reset(); }
    void cleanup()
    {
        // Both hooks are global and the tests install lambdas that refer to their own locals.
        // QTest calls cleanup even after a failed check, so no later test can run a hook whose
        // locals are gone.
        SetValueReadProgressHook({});
        TQeltDBGridDX::SetLinkOpener({});
    }

    void ShowsButtonsStatusAndCaption()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'hello'"));
        QString caption;
        QStringList buttons;
        QStringList hints;
        QString fieldPanel;
        QString sizePanel;
        // The dialog has closed by the time EditText returns, so its texts are copied into locals
        // and compared afterwards.
        OnTextEditor(
            [&](TfrmMemoView &form) {
                caption = form.windowTitle();
                // The order of these names has to match the caption and hint lists compared below.
                for (const char *name : {"btnLoad", "btnSave", "btnClear", "btnOK", "btnCancel"}) {
                    auto *button = form.findChild<TQeltButton *>(QString::fromLatin1(name));
                    buttons.append(button->Caption());
                    hints.append(button->toolTip());
                }
                fieldPanel = PanelText(form, 2);
                sizePanel = PanelText(form, 3);
                QCOMPARE(form.WordWrapCheckBox()->Caption(), QStringLiteral("Word wrap"));
                QCOMPARE(form.objectName(), QStringLiteral("TextEditor"));
                QVERIFY(form.DataMemo()->isVisible());
                // The caret position is not there at once, so this check waits for it.
                QTRY_COMPARE(PanelText(form, 1), QStringLiteral("1: 1"));
            },
            QStringLiteral("btnCancel"));
        TfrmMemoView::EditText(table.Value());
        QCOMPARE(caption, QStringLiteral("Text Editor: v"));
        QCOMPARE(buttons, (QStringList{"Load", "Save", "Clear", "OK", "Cancel"}));
        QCOMPARE(hints, (QStringList{"Load text from file", "Save text to file", "Clear text", "Save changes and close",
                                     "Close without saving"}));
        QCOMPARE(fieldPanel, QStringLiteral("v"));
        QCOMPARE(sizePanel, QStringLiteral("5 chars"));
    }

    void ConfirmedTextKeepsItsLineBreaks_data()
    {
        QTest::addColumn<QString>("valueSQL");
        // The expected bytes include the appended exclamation mark, 21. For LF only, 61 0A 62 21
        // is a, LF, b and the mark.
        QTest::addColumn<QString>("stored");
        QTest::newRow("LF only") << "'a' || char(10) || 'b'"
                                 << "text:610A6221";
        QTest::newRow("CR only") << "'a' || char(13) || 'b'"
                                 << "text:610D6221";
        QTest::newRow("CR LF only") << "'a' || char(13, 10) || 'b'"
                                    << "text:610D0A6221";
        // A text with mixed breaks is stored with a single kind: the lone LF, 0A, between b and c
        // becomes CR LF, 0D0A.
        QTest::newRow("mixed") << "'a' || char(13, 10) || 'b' || char(10) || 'c'"
                               << "text:610D0A620D0A6321";
        QTest::newRow("none") << "'ab'"
                              << "text:616221";
    }
    void ConfirmedTextKeepsItsLineBreaks()
    {
        QFETCH(QString, valueSQL);
        QFETCH(QString, stored);
        TValueTable table(QStringLiteral("text"), valueSQL);
        bool modifiedShown = false;
        OnTextEditor([&](TfrmMemoView &form) {
            // A real change is needed, because OK on unchanged text writes nothing and would leave
            // the line breaks untested.
            form.DataMemo()->append(QStringLiteral("!"));
            modifiedShown = PanelText(form, 0) == QLatin1String(" Modified");
        });
        TfrmMemoView::EditText(table.Value());
        QVERIFY(modifiedShown);
        // EditText puts the new text into the field and leaves the row in edit; storing it is up
        // to the caller's Post.
        QCOMPARE(table.DataSet->State(), TDataSetState::dsEdit);
        table.DataSet->Post();
        QCOMPARE(table.Stored(), stored);
    }

    void UnchangedOrCancelledTextWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("edit");
        QTest::newRow("OK unchanged") << "btnOK" << false;
        QTest::newRow("Cancel changed") << "btnCancel" << true;
    }
    void UnchangedOrCancelledTextWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(bool, edit);
        // The control holds line breaks as LF, so this CR LF value differs from the control's text
        // from the start. That difference alone must not count as a change.
        TValueTable table(QStringLiteral("text"), QStringLiteral("'a' || char(13, 10) || 'b'"));
        OnTextEditor(
            [&](TfrmMemoView &form) {
                if (edit)
                    form.DataMemo()->append(QStringLiteral("x"));
            },
            button);
        TfrmMemoView::EditText(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void EscapeCancels()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'a'"));
        OnNextModalWindow([](QWidget *window) {
            auto *form = qobject_cast<TfrmMemoView *>(window);
            QTRY_VERIFY(form->Loaded());
            form->DataMemo()->append(QStringLiteral("x"));
            QTest::keyClick(form, Qt::Key_Escape);
        });
        TfrmMemoView::EditText(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void AnIntegerCellIsWrittenAsStoredText()
    {
        TValueTable table(QStringLiteral("integer"), QStringLiteral("12"));
        // The text becomes 12x, which SQLite cannot turn into a number, so the integer column
        // keeps it as text: 31 32 78.
        OnTextEditor([](TfrmMemoView &form) { form.DataMemo()->append(QStringLiteral("x")); });
        TfrmMemoView::EditText(table.Value());
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("text:313278"));
    }

    void ALongRunWithoutBlanksKeepsBothScrollBars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrappable");
        QTest::addColumn<bool>("horizontalWhileWrapping");
        QTest::newRow("250 without blanks") << QString(250, u'x') << false << true;
        // Fifty groups of four with 49 blanks make 249 characters, about as long as the row above.
        // The blanks alone make the difference.
        QTest::newRow("250 with blanks") << QStringList(50, QStringLiteral("abcd")).join(u' ') << true << false;
        // A run of 150 without blanks still wraps, so it takes both length and missing blanks to
        // refuse it.
        QTest::newRow("short") << QString(150, u'x') << true << false;
    }
    void ALongRunWithoutBlanksKeepsBothScrollBars()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrappable);
        QFETCH(bool, horizontalWhileWrapping);
        TfrmMemoView form;
        form.LoadText(text);
        form.SetWordWrap(true);
        QCOMPARE(form.Wrappable(), wrappable);
        // The wrap mode is set even for text that is not wrappable. What changes for such text is
        // that the horizontal scroll bar stays, so the long run can still be reached.
        QCOMPARE(form.DataMemo()->wrapMode(), QsciScintilla::WrapWord);
        QCOMPARE(form.DataMemo()->SendScintilla(QsciScintillaBase::SCI_GETHSCROLLBAR) != 0, horizontalWhileWrapping);
        QVERIFY(form.DataMemo()->SendScintilla(QsciScintillaBase::SCI_GETVSCROLLBAR) != 0);
        // SetWordWrap has switched the box on, so this click switches wrapping off the way a user
        // does, which also changes the stored setting read at the end.
        form.WordWrapCheckBox()->click();
        QCOMPARE(form.DataMemo()->wrapMode(), QsciScintilla::WrapNone);
        QVERIFY(form.DataMemo()->SendScintilla(QsciScintillaBase::SCI_GETHSCROLLBAR) != 0);
        // The toggle is the setting.
        QVERIFY(!TValueEditorServices::Instance().Settings->WordWrap());
    }

    void ClickedLinksOpenOnlyWebAddressesAfterYes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("questions");
        // The answers travel as plain int, so the enum needs no meta type registration for the
        // data table.
        const int yes = int(TModalResult::mrYes);
        const int no = int(TModalResult::mrNo);
        QTest::newRow("https after yes") << "https://example.org/x" << yes << QStringList{"https://example.org/x"} << 1;
        QTest::newRow("https after no") << "https://example.org/x" << no << QStringList{} << 1;
        // An address without a scheme is opened with http put in front.
        QTest::newRow("www as http") << "www.example.org" << yes << QStringList{"http://www.example.org"} << 1;
        // The answer is set to yes here and in the ftp row, so nothing but the scheme can stop the
        // address. No question is even asked.
        QTest::newRow("file never") << "file:///usr/bin/xterm" << yes << QStringList{} << 0;
        QTest::newRow("ftp never") << "ftp://example.org/a" << yes << QStringList{} << 0;
    }
    void ClickedLinksOpenOnlyWebAddressesAfterYes()
    {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(QStringList, opened);
        QFETCH(int, questions);
        QStringList urls;
        // The opener is replaced by one that notes the address, so no browser starts during the
        // test.
        TQeltDBGridDX::SetLinkOpener([&](const QUrl &url) { urls.append(url.toString()); });
        TValueEditorServices::Instance().Messages->Answer = TModalResult(answer);
        TfrmMemoView form;
        form.resize(600, 300);
        // The address starts right after the four characters of "see ", which the position below
        // relies on.
        form.LoadText(QStringLiteral("see ") + address + QStringLiteral(" now\nsecond line"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TQeltRichEdit *memo = form.DataMemo();
        // The line is styled as it is painted; the click goes to the address's middle.
        QTRY_VERIFY(memo->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) > 0);
        const long position = 4 + address.size() / 2;
        // Scintilla gives the top edge of the character, so four pixels are added to bring the
        // click inside the line.
        const QPoint point(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul, position)),
                           int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0ul, position)) + 4);
        // The file and ftp rows pass this check too: they are styled as links like the others and
        // refused only when clicked.
        QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position)), 1l);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, point);
        QTRY_COMPARE(TValueEditorServices::Instance().Messages->Texts.size(), questions);
        QCOMPARE(urls, opened);
    }

    void LoadsALargeTextThroughTheDocumentLoader()
    {
        // Each line has 14 characters, so with 199,999 breaks the text has 2,999,999. The é takes
        // two bytes in UTF-8, so counting bytes instead of characters would show up.
        const QString text = QStringList(200000, QStringLiteral("line of text é")).join(u'\n');
        TfrmMemoView form;
        form.LoadText(text);
        // A text this size is not loaded by the time LoadText returns, so callers have to wait for
        // Loaded().
        QVERIFY(!form.Loaded());
        QTRY_VERIFY_WITH_TIMEOUT(form.Loaded(), 20000);
        QCOMPARE(form.ControlText(), text);
        QVERIFY(!form.Modified());
        // Counted on a task from the loaded bytes, and again once edits pause.
        const QString count = QStringLiteral("%1 chars").arg(text.size());
        QTRY_COMPARE_WITH_TIMEOUT(PanelText(form, 3), count, 20000);
        // This is an x with a combining accent: two UTF-16 units but one visible character, so the
        // count rises by 1. The yz appended later brings it to 3 more.
        form.DataMemo()->append(QStringLiteral("x́"));
        QVERIFY(form.Modified());
        QTRY_COMPARE_WITH_TIMEOUT(PanelText(form, 3), QStringLiteral("%1 chars").arg(text.size() + 1), 20000);
        form.DataMemo()->append(QStringLiteral("yz"));
        QTRY_COMPARE_WITH_TIMEOUT(PanelText(form, 3), QStringLiteral("%1 chars").arg(text.size() + 3), 20000);
    }

    void LinksAreDrawnOnTheEditorsPaperInABlueThatReadsOnIt()
    {
        // The theme's colour on a system colour (no skin), then on a dark skin's content.
        const auto linkColours = [] {
            // Each call builds a new form, so the editor takes up the colours in force at that
            // moment.
            TfrmMemoView form;
            form.LoadText(QStringLiteral("see https://example.com"));
            form.show();
            QTest::qWait(20);
            auto *memo = form.DataMemo();
            // Position 6 lies inside the address, which starts at 4.
            const long style = memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 6ul);
            return std::pair(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style),
                             memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
        };
        const auto light = linkColours();
        QCOMPARE(light.second, 0xFF0000l); // blue, as Scintilla's BGR
        SetEditorSkinColorsProvider([] {
            return std::optional<TEditorSkinColors>(
                TEditorSkinColors{TColor::FromRGB(0x10, 0x10, 0x10), TColor::FromRGB(0xF0, 0xF0, 0xF0),
                                  TColor::FromRGB(0, 0, 0), TColor::FromRGB(0, 0, 0)});
        });
        const auto dark = linkColours();
        // The paper colour is read while the dark skin is still in force; after the next line it
        // would be another one.
        const QColor paper = ToQColor(EditorTheme().GetColor());
        // The provider is global and a failed check leaves the function at once, so it is removed
        // before the checks to keep later tests off the dark skin.
        SetEditorSkinColorsProvider({});
        QVERIFY(paper.lightness() < 128);
        // Scintilla holds colours with red in the lowest byte, so they are put together in that
        // order here.
        QCOMPARE(dark.first, long(paper.red() | paper.green() << 8 | paper.blue() << 16));
        // Read as blue, green, red, this is RGB 6C B6 FF, a light blue that stands out on dark
        // paper.
        QCOMPARE(dark.second, 0xFFB66Cl);
    }

    void CountsCharactersAsTheUserSeesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("size");
        QTest::newRow("combining mark") << QStringLiteral("e\u0301") << "1 chars";
        // The emoji takes two UTF-16 units, so the QString holds three, but the user sees two
        // characters.
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600x") << "2 chars";
        // CR LF counts as one character, which makes three with a and b.
        QTest::newRow("CR LF") << "a\r\nb"
                               << "3 chars";
        QTest::newRow("empty") << ""
                               << "0 chars";
    }
    void CountsCharactersAsTheUserSeesThem()
    {
        QFETCH(QString, text);
        QFETCH(QString, size);
        TfrmMemoView form;
        form.LoadText(text);
        // A short text is counted by the time LoadText returns, so unlike the large one it needs
        // no waiting.
        QCOMPARE(PanelText(form, 3), size);
    }

    void AReadOnlyCellDisablesLoadAndClearAndWritesNothing()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'a'"));
        table.Value()->SetReadOnly(true);
        QTemporaryDir folder;
        // This prepared file name answers the Save button too, although the property is called
        // OpenDialog.
        TValueEditorServices::Instance().OpenDialog->Chosen = folder.filePath(QStringLiteral("saved.txt"));
        // The flags start as the opposite of what is expected, so they fail if the action never
        // runs.
        bool loadEnabled = true;
        bool clearEnabled = true;
        bool readOnly = false;
        OnTextEditor([&](TfrmMemoView &form) {
            loadEnabled = form.LoadButton()->isEnabled();
            clearEnabled = form.ClearButton()->isEnabled();
            readOnly = form.DataMemo()->isReadOnly();
            form.SaveButton()->click();
        });
        TfrmMemoView::EditText(table.Value());
        QVERIFY(!loadEnabled);
        QVERIFY(!clearEnabled);
        QVERIFY(readOnly);
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QFile saved(folder.filePath(QStringLiteral("saved.txt")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file starts with the UTF-8 byte order mark. The literal is split because a
        // directly after \xBF would be read as another hex digit.
        QCOMPARE(saved.readAll(), QByteArray("\xEF\xBB\xBF"
                                             "a"));
    }

    void ViewTextIsReadOnly()
    {
        OnNextModalWindow([](QWidget *window) {
            auto *form = qobject_cast<TfrmMemoView *>(window);
            QCOMPARE(form->windowTitle(), QStringLiteral("Pragma"));
            QVERIFY(form->ReadOnly());
            QVERIFY(!form->LoadButton()->isEnabled());
            // The CR LF passed to ViewText is held as a plain LF in the control.
            QCOMPARE(form->ControlText(), QStringLiteral("one\ntwo"));
            QTest::keyClick(form, Qt::Key_Escape);
        });
        TfrmMemoView::ViewText(QStringLiteral("Pragma"), QStringLiteral("one\r\ntwo"));
    }

    void SavedTextLoadsBackTheSame()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("t.txt"));
        TfrmMemoView form;
        form.LoadText(QStringLiteral("ä\r\nb"));
        TValueEditorServices::Instance().OpenDialog->Chosen = fileName;
        form.SaveButton()->click();
        // The editor is emptied first, so the text compared below can only have come from the
        // file.
        form.ClearButton()->click();
        QVERIFY(form.Modified());
        form.LoadButton()->click();
        QCOMPARE(form.ControlText(), QStringLiteral("ä\nb"));
        QVERIFY(!form.Modified());
    }

    void TakesExactlyOneDroppedFile_data()
    {
        // Only a single file on an editable text is taken; two files or a read-only editor leave
        // the text as it was.
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << false << "dropped";
        QTest::newRow("two") << 2 << false << "before";
        QTest::newRow("read-only") << 1 << true << "before";
    }
    void TakesExactlyOneDroppedFile()
    {
        QFETCH(int, files);
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        QTemporaryDir folder;
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i) {
            const QString name = folder.filePath(QStringLiteral("f%1.txt").arg(i));
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("dropped");
            urls.append(QUrl::fromLocalFile(name));
        }
        TfrmMemoView form;
        form.LoadText(QStringLiteral("before"));
        form.SetReadOnly(readOnly);
        form.show();
        QMimeData data;
        data.setUrls(urls);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // The events go to the memo's viewport, the widget a real drag would be over.
        QApplication::sendEvent(form.DataMemo()->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), files == 1 && !readOnly);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.DataMemo()->viewport(), &drop);
        QCOMPARE(form.ControlText(), text);
    }

    void StopAfterTheFirstPieceOpensNoEditor()
    {
        // Each zero byte gives two hex digits, so 1,572,864 bytes make a text of 3,145,728
        // characters, and substr keeps them all.
        TValueTable table(QStringLiteral("text"), QStringLiteral("substr(hex(zeroblob(1572864)), 1, 3145728)"));
        // The test needs a value the dataset holds only in part; otherwise there would be no long
        // read to stop.
        QVERIFY(!table.DataSet->HasFullData(table.Value()));
        QString reported;
        SetValueReadProgressHook([&](TQeltOperationProgress &progress) {
            progress.Stop();
            // This shows that the hook was called, so the missing editor is due to the stop and
            // not to a read that never began.
            reported = QStringLiteral("stopped");
        });
        const TModalWatch watch;
        TfrmMemoView::EditText(table.Value());
        // The watch looks every 20 ms, so this gives it several chances to catch a window that
        // opens late.
        QTest::qWait(100);
        QCOMPARE(reported, QStringLiteral("stopped"));
        QVERIFY(!watch.Opened);
        QVERIFY(!table.DataSet->HasFullData(table.Value()));
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void ALongReadReportsItsProgress()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("randomblob(3145728)"));
        QStringList shown;
        // A counter stands in for the clock, so the 200 ms delay passes by the second or third
        // look, however fast the machine is.
        quint32 now = 0;
        SetValueReadProgressHook([&](TQeltOperationProgress &progress) {
            // Each look at the clock is 150 ms later: the panel reveals itself after 200 ms.
            progress.SetTickSource([&now, &shown, panel = &progress] {
                if (panel->Revealed())
                    shown.append(panel->Text());
                return now += 150;
            });
        });
        OnTextEditor([](TfrmMemoView &) {}, QStringLiteral("btnCancel"));
        TfrmMemoView::EditText(table.Value());
        // Cancel drops only the editing: the value has been read to its end and the dataset now
        // holds it in full.
        QVERIFY(table.DataSet->HasFullData(table.Value()));
        QVERIFY2(!shown.isEmpty(), "the panel never showed");
        // The pieces are read on a worker: on a busy machine it may be done before the panel
        // looks again, so which shares show depends on the machine; each one is a share read.
        shown.removeAll(QString());
        QVERIFY2(!shown.isEmpty(), "the panel showed no text");
        // Every text noted has to be of the form "Reading value... 33%", with a whole number for
        // the share.
        for (const QString &text : std::as_const(shown))
            QVERIFY2(QRegularExpression(QStringLiteral("^Reading value\\.\\.\\. \\d+%$")).match(text).hasMatch(),
                     qPrintable(shown.join(u'|')));
    }

    void ARowDeletedBeforeTheReadGivesTheEnginesError()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("randomblob(3145728)"));
        {
            // A second connection deletes the row behind the dataset's back, and the inner scope
            // closes it before the read starts. The dataset still shows the row and only finds out
            // when it fetches the rest.
            TTestSQLiteConnection other(table.File.FileName);
            QCOMPARE(other.Exec(QStringLiteral("delete from t")), QString());
        }
        const TModalWatch watch;
        try {
            TfrmMemoView::EditText(table.Value());
            // This is reached only if EditText returned normally. The error has to come out of
            // EditText to its caller, with no editor opened first.
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QVERIFY2(error.Message().contains(QStringLiteral("no such rowid")), qPrintable(error.Message()));
        }
        QTest::qWait(100);
        QVERIFY(!watch.Opened);
    }
};

// The macro supplies a main with a QApplication, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TfrmMemoViewTest)
#include "TfrmMemoViewTest.moc"
