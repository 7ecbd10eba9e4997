/*
 * Checks how TAlignLayout places children by alignment, margins and position, and how a splitter
 * inside it resizes a neighbour. Each test builds its own panel, adds boxes with known size hints,
 * sets the panel size and calls activate() so that the geometry is current before it is compared.
 * The expected rectangles are worked out by hand from the hints and margins.
 */
#include "ui/views/TAlignLayout.h"

#include "ui/views/TQeltSplitter.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// A child with a fixed size hint.
class TBox : public QWidget
{
public:
    // The hint is set once and does not depend on font or style, so the expected geometry can be
    // written as plain numbers.
    TBox(QWidget *parent, QSize hint) : QWidget(parent), FHint(hint) {}
    QSize sizeHint() const override { return FHint; }

private:
    QSize FHint;
};

} // namespace

class TAlignLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void StacksTopControlsByTheirTopAndFillsTheRestWithTheClient()
    {
        QWidget panel;
        auto *layout = new TAlignLayout(&panel);
        layout->setContentsMargins(4, 4, 4, 4); // padding
        auto *first = new TBox(&panel, {50, 20});
        auto *second = new TBox(&panel, {50, 30});
        auto *bottom = new TBox(&panel, {50, 10});
        auto *left = new TBox(&panel, {40, 10});
        auto *client = new TBox(&panel, {10, 10});
        layout->AddWidget(first, TAlign::alTop);
        layout->AddWidget(second, TAlign::alTop);
        layout->AddWidget(bottom, TAlign::alBottom);
        layout->AddWidget(left, TAlign::alLeft);
        layout->AddWidget(client, TAlign::alClient);
        // Margins are left, top, right, bottom. The first box ends at 4 + 20 = 24, so this one
        // starts at 24 + 3 = 27 and ends at 57; its bottom margin moves the next free line to 62.
        SetControlMargins(second, 2, 3, 2, 5);
        panel.resize(200, 200);
        layout->activate();
        QCOMPARE(first->geometry(), QRect(4, 4, 192, 20));
        QCOMPARE(second->geometry(), QRect(6, 27, 188, 30));
        QCOMPARE(bottom->geometry(), QRect(4, 186, 192, 10));
        // Left and client share what the top and bottom boxes leave: from 62 to 186, which is 124
        // high. The client then starts at 4 + 40 = 44.
        QCOMPARE(left->geometry(), QRect(4, 62, 40, 124));
        QCOMPARE(client->geometry(), QRect(44, 62, 152, 124));
        // The outer size adds the margins: 3 + 30 + 5 = 38 high and 2 + 188 + 2 = 192 wide.
        QCOMPARE(OuterHeight(second), 38);
        QCOMPARE(OuterWidth(second), 192);
        // The panel's 200 less the 20 of the first box.
        QCOMPARE(ExtraHeight(&panel, first), 180);
    }

    void PlacesAControlLastByAGreatTop()
    {
        QWidget panel;
        auto *layout = new TAlignLayout(&panel);
        QList<QWidget *> rows;
        for (int i = 0; i < 3; ++i) {
            rows << new TBox(&panel, {10, 10});
            layout->AddWidget(rows.last(), TAlign::alTop);
        }
        panel.resize(100, 100);
        layout->activate();
        // A new control at top 0 goes first; top (count − 1) × 2000 sends it last.
        auto *late = new TBox(&panel, {10, 10});
        layout->AddWidget(late, TAlign::alTop);
        layout->activate();
        QCOMPARE(late->y(), 0);
        SetControlTop(late, 3 * 2000);
        layout->activate();
        // The great top only decides the order; the layout then packs the box directly under three
        // rows of 10, at 30.
        QCOMPARE(late->y(), 30);
        QCOMPARE(rows[0]->y(), 0);
    }

    void SizesAPanelToItsContent()
    {
        QWidget panel;
        auto *layout = new TAlignLayout(&panel);
        layout->setContentsMargins(3, 3, 3, 3);
        auto *a = new TBox(&panel, {80, 20});
        auto *b = new TBox(&panel, {60, 25});
        layout->AddWidget(a, TAlign::alTop);
        layout->AddWidget(b, TAlign::alTop);
        SetControlMargins(b, 0, 6, 0, 0);
        SetControlHeight(a, 24);
        // The width is that of the widest box, 80, plus 3 on both sides. The height uses the 24
        // set for the first box instead of its hint of 20.
        QCOMPARE(layout->sizeHint(), QSize(86, 3 + 24 + 6 + 25 + 3));
    }

    void MeasuresARadioButtonWithItsMargins()
    {
        QWidget button;
        SetControlMargins(&button, 3, 0, 5, 0);
        const QFontMetrics metrics(button.font());
        QCOMPARE(GetRadioButtonWidth(&button, metrics, QStringLiteral("Append"), 13, 2),
                 metrics.horizontalAdvance(QStringLiteral("Append")) + 13 + 3 +
                     metrics.horizontalAdvance(QLatin1Char('R')) + 2 + 5);
    }

    void ResizesTheControlBesideTheSplitter()
    {
        QWidget panel;
        auto *layout = new TAlignLayout(&panel);
        auto *tree = new TBox(&panel, {10, 10});
        auto *splitter = new TQeltSplitter(&panel);
        auto *client = new TBox(&panel, {10, 10});
        layout->AddWidget(tree, TAlign::alLeft);
        // Replaces the hinted width of 10, so the splitter has room to move in both directions.
        SetControlWidth(tree, 100);
        layout->addWidget(splitter);
        // A left far beyond the tree's right edge sorts the splitter after the tree, so it ends up
        // at x 100.
        SetControlLeft(splitter, 2000);
        splitter->SetControl(tree);
        splitter->SetMinSize(40);
        layout->AddWidget(client, TAlign::alClient);
        int moves = 0;
        splitter->SetOnMoved(TNotifyEvent(&panel, "moved", [&](QObject *) { ++moves; }));
        panel.resize(400, 200);
        panel.show();
        layout->activate();
        QCOMPARE(splitter->x(), 100);
        // The drag goes from x 2 to x 32 in the splitter's own coordinates, so the tree grows by
        // 30 to 130. The client begins at 135, after the splitter's 5 pixels.
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 50));
        QTest::mouseMove(splitter, QPoint(32, 50));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(32, 50));
        layout->activate();
        QCOMPARE(tree->width(), 130);
        QCOMPARE(client->x(), 135);
        QVERIFY(moves >= 1);
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 50));
        // A pull of 502 to the left would make the width negative; it stops at the minimum of 40
        // set above.
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(-500, 50));
        QCOMPARE(tree->width(), 40);
    }

    void RefusesNegativeMargins()
    {
        QWidget control;
        SetControlMargins(&control, -1, 2, -3, 4);
        // Negative sides become 0 one by one while the others keep their values; a control that
        // was never given margins reports zeros.
        QCOMPARE(ControlMargins(&control), QMargins(0, 2, 0, 4));
        QWidget plain;
        QCOMPARE(ControlMargins(&plain), QMargins());
    }
};

QTEST_MAIN(TAlignLayoutTest)
#include "TAlignLayoutTest.moc"
