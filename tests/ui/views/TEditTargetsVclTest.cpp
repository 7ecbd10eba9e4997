/*
 * Looks up an edit target for a control and then drives the control through it. The factories are
 * registered once in initTestCase, before the first lookup. Targets are held in shared pointers,
 * while the controls belong to the local parent widget of each test and are destroyed with it. The
 * clipboard test uses the application's real clipboard, so its steps depend on their order: a
 * paste brings back what the cut before it has stored.
 */
#include "ui/views/TEditTargetsVcl.h"

#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSynMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Tallowin;

class TEditTargetsVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterEditTargets(); }

    void GivesTargetsOnlyForEditingControls()
    {
        QWidget parent;
        QVERIFY(!GetEditTarget(nullptr));
        QVERIFY(!GetEditTarget(&parent));
        auto *memo = new TQeltSynMemo(&parent);
        auto *plain = new TQeltMemo(&parent);
        auto *rich = new TQeltRichEdit(&parent);
        auto *edit = new TQeltEdit(&parent);
        QVERIFY(std::dynamic_pointer_cast<TSynEditTarget>(GetEditTarget(memo)));
        QVERIFY(std::dynamic_pointer_cast<TcxMemoTarget>(GetEditTarget(plain)));
        // The rich edit is a QScintilla editor: the first factory serves it.
        QVERIFY(std::dynamic_pointer_cast<TSynEditTarget>(GetEditTarget(rich)));
        QVERIFY(std::dynamic_pointer_cast<TcxTextEditTarget>(GetEditTarget(edit)));
    }

    void CopiesCutsPastesAndClears()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        auto *plain = new TQeltMemo(&parent);
        auto *edit = new TQeltEdit(&parent);
        memo->SetText(QStringLiteral("select 1"));
        plain->SetText(QStringLiteral("plain"));
        edit->setText(QStringLiteral("edit"));
        const auto text = [&](QObject *control) {
            if (control == memo)
                return memo->Text();
            if (control == plain)
                return plain->Text();
            return edit->text();
        };
        // The casts give the braced list a single element type, which the range loop needs to
        // deduce it; three different widget pointers would not compile.
        for (QObject *control :
             {static_cast<QObject *>(memo), static_cast<QObject *>(plain), static_cast<QObject *>(edit)}) {
            const QString original = text(control);
            const std::shared_ptr<IEditTarget> target = GetEditTarget(control);
            target->SelectAll();
            target->CopyToClipboard();
            QCOMPARE(QGuiApplication::clipboard()->text(), original);
            target->CutToClipboard();
            QCOMPARE(text(control), QString());
            target->PasteFromClipboard();
            // Pasting twice shows that a paste inserts at the caret and keeps what is there:
            // "edit" has to become "editedit".
            target->PasteFromClipboard();
            QCOMPARE(text(control), original + original);
            target->SelectAll();
            target->ClearSelection();
            QCOMPARE(text(control), QString());
        }
    }

    void LeavesAReadOnlyControlAlone()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        memo->SetText(QStringLiteral("keep"));
        memo->setReadOnly(true);
        // A read-only memo gets a target too, so the refusal shows only in the unchanged text.
        const std::shared_ptr<IEditTarget> target = GetEditTarget(memo);
        target->SelectAll();
        target->ClearSelection();
        QCOMPARE(memo->Text(), QStringLiteral("keep"));
    }
};

QTEST_MAIN(TEditTargetsVclTest)
#include "TEditTargetsVclTest.moc"
