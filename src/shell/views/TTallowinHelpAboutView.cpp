/*
 * Builds a frameless about window whose sizes and pictures are picked for the screen's DPI, and
 * which closes on a click or Esc. The constructor chooses one row of a scale table and derives the
 * panel sizes, the logo's margins and the pictures from it, then installs the view as event filter
 * on the form, the panels, the pictures and the labels. Input therefore ends up in a single
 * filter, which either closes the form or, for the description label, shows another random tagline
 * a limited number of times. Closing the form is passed on through the view's own close event.
 */
#include "shell/views/TTallowinHelpAboutView.h"

#include "ui/TFont.h"
#include "ui/views/IImageTools.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TUxGuide.h"

#include <QDateTime>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace Tallowin {

namespace {

// One step of the screen scale. Percent scales the measures given for 100 percent, while Stretch
// enlarges the pictures where no bigger bitmap is listed: at 250 percent the 840 pixel header
// times 1.25 gives 1050, which is 420 times 2.5.
struct TScaleRow
{
    int Percent;
    double Stretch;
    const char *Header;
    const char *Logo;
};

// ScaleIndexForDpi returns positions 0 to 8 in this table, so the order, the steps of 25 percent
// and the number of rows must stay in line with its arithmetic.
constexpr TScaleRow ScaleRows[] = {
    {100, 1.0, "pngHeader_420x100", "pngLogo_128x128"},  {125, 1.0, "pngHeader_525x125", "pngLogo_160x160"},
    {150, 1.0, "pngHeader_630x150", "pngLogo_192x192"},  {175, 1.0, "pngHeader_735x175", "pngLogo_224x224"},
    {200, 1.0, "pngHeader_840x200", "pngLogo_256x256"},  {225, 1.125, "pngHeader_840x200", "pngLogo_256x256"},
    {250, 1.25, "pngHeader_840x200", "pngLogo_256x256"}, {275, 1.375, "pngHeader_840x200", "pngLogo_256x256"},
    {300, 1.5, "pngHeader_840x200", "pngLogo_256x256"},
};

// The tagline generator, seeded from the clock once.
QRandomGenerator &TaglineRandom()
{
    // The cast keeps the low 32 bits of the millisecond clock. Being static, the generator carries
    // on its sequence when the window is opened again.
    static QRandomGenerator generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    return generator;
}

// "Segoe UI" where it is installed, else the desktop's sans-serif font.
QFont LabelFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Segoe UI"));
    // Checked explicitly, because QFont accepts the name of a missing family and substitutes
    // another one silently.
    if (!QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QPixmap LoadResource(const char *name)
{
    QImage image;
    // If the image stays null, so does the pixmap, and its zero size then enters the size
    // calculations in the constructor.
    ImageTools().LoadBitmapFromRCData(image, QString::fromLatin1(name));
    return QPixmap::fromImage(image);
}

QWidget *WhitePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    // A plain child QWidget does not paint its palette's Window colour by itself; without this the
    // white would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

// The form must not be null, as it is used without a check. Its show and close events are
// connected only if it is a TQeltForm; with another kind of widget ViewShow and ViewClose are not
// called from here.
TTallowinHelpAboutView::TTallowinHelpAboutView(QWidget *form) : TViewPanel(form), FForm(form)
{
    // 1. The form: no saved placement, black text, never skinned, no caption.
    if (auto *qeltForm = qobject_cast<TQeltForm *>(form)) {
        qeltForm->SetPersistPlacement(false);
        qeltForm->SetOnClose(TCloseEvent::FromMethod(this, &TTallowinHelpAboutView::ViewClose));
        qeltForm->SetOnShow(TNotifyEvent::FromMethod(this, &TTallowinHelpAboutView::ViewShow));
    }
    form->setProperty("Tag", 9999);
    form->setWindowTitle(QString());
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::WindowText, Qt::black);
    formPalette.setColor(QPalette::Window, Qt::white);
    formPalette.setColor(QPalette::Text, Qt::black);
    form->setPalette(formPalette);
    // The view fills the form.
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(this);
    // The view filters its own events too, so a press that lands directly on it is treated like
    // one on the panels.
    installEventFilter(this);

    // 2. The scale of the screen, read once per process.
    const TScaleRow &row = ScaleRows[ScaleIndexForDpi(ScreenDpi())];
    // Converts a measure given for 100 percent to the chosen scale: 460 at 125 percent becomes
    // 575.
    const auto scaled = [&row](int n) { return MulDiv(n, row.Percent, 100); };

    // 3. and 4. A black outer panel with a white inner panel one pixel inside it.
    FOuterPanel = new QWidget(this);
    FOuterPanel->setObjectName(QStringLiteral("OuterPanel"));
    FOuterPanel->setAutoFillBackground(true);
    QPalette black = FOuterPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    FOuterPanel->setPalette(black);
    FOuterPanel->move(0, 0);
    // The extra 2 pixels are the black border, one on each side, and are not scaled: 462 by 342 at
    // 100 percent.
    FOuterPanel->setFixedSize(scaled(460) + 2, scaled(340) + 2);
    auto *outerLayout = new QVBoxLayout(FOuterPanel);
    outerLayout->setContentsMargins(1, 1, 1, 1);
    FInnerPanel = WhitePanel(FOuterPanel);
    outerLayout->addWidget(FInnerPanel);
    auto *innerLayout = new QVBoxLayout(FInnerPanel);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);

    // 5. The header picture, on top, stretched to the picture's size times the stretch.
    FAboutHeader = new QLabel(FInnerPanel);
    FAboutHeader->setObjectName(QStringLiteral("AboutHeader"));
    FAboutHeader->setScaledContents(true);
    const QPixmap header = LoadResource(row.Header);
    FAboutHeader->setPixmap(header);
    // The height is fixed but the width is only a minimum, so the layout can widen the label to
    // the whole inner panel, and scaled contents stretch the picture along with it.
    FAboutHeader->setFixedHeight(static_cast<int>(std::lround(header.height() * row.Stretch)));
    FAboutHeader->setMinimumWidth(static_cast<int>(std::lround(header.width() * row.Stretch)));
    innerLayout->addWidget(FAboutHeader);

    // 6. and 7. The centre panel with the logo on its left.
    FCenterPanel = WhitePanel(FInnerPanel);
    auto *centerLayout = new QHBoxLayout(FCenterPanel);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->setSpacing(0);
    FAboutLogo = new QLabel(FCenterPanel);
    FAboutLogo->setObjectName(QStringLiteral("AboutLogo"));
    FAboutLogo->setScaledContents(true);
    const QPixmap logo = LoadResource(row.Logo);
    FAboutLogo->setPixmap(logo);
    FAboutLogo->setFixedSize(static_cast<int>(std::lround(logo.width() * row.Stretch)),
                             static_cast<int>(std::lround(logo.height() * row.Stretch)));
    auto *logoBox = new QVBoxLayout;
    logoBox->setContentsMargins(scaled(20), scaled(56), scaled(20), scaled(56));
    logoBox->addWidget(FAboutLogo, 0, Qt::AlignCenter);
    centerLayout->addLayout(logoBox);
    // At 100 percent a 128 pixel logo with 56 above and below needs 240, which together with a 100
    // pixel header fills the inner panel's 340 exactly.
    FCenterPanel->setFixedHeight(logo.height() + 2 * scaled(56));
    innerLayout->addWidget(FCenterPanel);
    innerLayout->addStretch(1);

    // 8. and 9. The right panel with the four labels stacked from the top.
    FRightPanel = WhitePanel(FCenterPanel);
    centerLayout->addWidget(FRightPanel, 1);
    auto *labels = new QVBoxLayout(FRightPanel);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    // Adds a label below the earlier ones, so the order of the calls is the order on screen. It
    // also installs the event filter, without which a click on the text would not get the view's
    // handling.
    const auto addLabel = [this, labels](const QString &name, int topMargin, int pointSize, bool bold) {
        auto *label = new QLabel(FRightPanel);
        label->setObjectName(name);
        label->setFont(LabelFont(pointSize, bold));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(0, topMargin, 0, 0);
        labels->addWidget(label);
        label->installEventFilter(this);
        return label;
    };
    FTitleLabel = addLabel(QStringLiteral("TitleLabel"), 10, 15, true);
    FVersionLabel = addLabel(QStringLiteral("VersionLabel"), 0, 13, true);
    FNoticeLabel = addLabel(QStringLiteral("NoticeLabel"), 4, 10, false);
    FNoticeLabel->setText(QStringLiteral("Made by the Tallowin developers."));
    FDescriptionLabel = addLabel(QStringLiteral("DescriptionLabel"), 4, 10, false);
    // Taglines vary in length, and the form's fixed size leaves no room to grow sideways.
    FDescriptionLabel->setWordWrap(true);
    labels->addStretch(1);
    // Needs FDescriptionLabel, so it can run only after that label has been created.
    ShowRandomTagline();

    // The labels already have the filter from addLabel; these are the remaining surfaces a click
    // can hit.
    for (QWidget *clickable : std::initializer_list<QWidget *>{FOuterPanel, FInnerPanel, FAboutHeader, FCenterPanel,
                                                               FAboutLogo, FRightPanel})
        clickable->installEventFilter(this);

    // 10. The form: white, frameless, Esc closes it; centred on the main form or the screen.
    form->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    form->installEventFilter(this);
    // The size has to be final before the centring below, which uses the form's width and height.
    form->setFixedSize(FOuterPanel->size());
    resize(FOuterPanel->size());
    QWidget *mainForm = ApplicationMainForm();
    // Stays invalid if there is neither a visible main form nor a screen, and the form is then not
    // moved. Otherwise a centre of (960, 540) and a form of 462 by 342 give a top left corner of
    // (729, 369).
    QRect around;
    if (mainForm && mainForm != form && mainForm->isVisible())
        around = mainForm->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    if (around.isValid())
        form->move(around.center() - QPoint(form->width() / 2, form->height() / 2));
}

// The label itself stores the title, and likewise the version, so there is no second copy to keep
// in step.
QString TTallowinHelpAboutView::Title() const
{
    return FTitleLabel->text();
}

void TTallowinHelpAboutView::SetTitle(const QString &value)
{
    FTitleLabel->setText(value);
}

QString TTallowinHelpAboutView::Version() const
{
    return FVersionLabel->text();
}

void TTallowinHelpAboutView::SetVersion(const QString &value)
{
    FVersionLabel->setText(value);
}

// Passes the form's closing on to the view's own OnClose listeners and leaves the close action as
// it came.
void TTallowinHelpAboutView::ViewClose(QObject *, TCloseAction &)
{
    FOnClose(this);
}

// The panel's geometry is relative to the view while a mask is in form coordinates, hence the
// translation by the view's position in the form.
void TTallowinHelpAboutView::ViewShow(QObject *)
{
    // The labels sit in their layout in the right order already; the window shows nothing but
    // the outer panel even where the platform adds a frame.
    FForm->setMask(QRegion(FOuterPanel->geometry().translated(mapTo(FForm, QPoint(0, 0)))));
}

// Rounds up to the next step of 24 DPI, which is 25 percent of 96. So 97 to 120 give 1 (125
// percent), 121 gives (121 - 97) / 24 + 1 = 2, and 264 gives 7. Values outside that range are held
// to the first and last rows, which keeps the result a valid index into ScaleRows.
int TTallowinHelpAboutView::ScaleIndexForDpi(int dpi)
{
    if (dpi <= 96)
        return 0;
    if (dpi > 264)
        return 8;
    return (dpi - 97) / 24 + 1;
}

bool TTallowinHelpAboutView::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button counts. Returning true consumes the press, so it does not travel on to a
    // parent widget that has the same filter and would act on it again.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == FDescriptionLabel)
            TaglineClicked();
        else
            CloseForm();
        return true;
    }
    // Esc is handled only when it arrives at the form itself; other keys go on to the base class.
    if (watched == FForm && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        CloseForm();
        return true;
    }
    return TViewPanel::eventFilter(watched, event);
}

void TTallowinHelpAboutView::CloseForm()
{
    // Closes the form rather than the view, so that the form's close handling runs and ViewClose
    // can tell the listeners.
    FForm->close();
}

void TTallowinHelpAboutView::TaglineClicked()
{
    // With the count starting at 0, three clicks each bring a new tagline and the fourth closes
    // the window.
    if (FClickCount >= 3) {
        CloseForm();
        return;
    }
    ShowRandomTagline();
    ++FClickCount;
}

void TTallowinHelpAboutView::ShowRandomTagline()
{
    const QStringList &taglines = Taglines();
    // bounded(n) yields 0 to n - 1, so the index is valid as long as the list is not empty.
    // Nothing excludes the line already on display, so a click may leave the text unchanged.
    FDescriptionLabel->setText(taglines[static_cast<int>(TaglineRandom().bounded(taglines.size()))]);
}

const QStringList &TTallowinHelpAboutView::Taglines()
{
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid. Lines can be added or removed freely, since the draw uses the list's current size.
    static const QStringList taglines = {
        QStringLiteral("Discover the Power of SQLite."),
        QStringLiteral("The Spirit of SQLite."),
        QStringLiteral("The one and only SQLite."),
        QStringLiteral("One file, one database, no server."),
        QStringLiteral("Small. Fast. Reliable. Choose all three."),
        QStringLiteral("The most widely deployed database engine."),
        QStringLiteral("Serverless, zero-configuration, transactional."),
        QStringLiteral("Your data in a single portable file."),
        QStringLiteral("SQL without the server room."),
        QStringLiteral("ACID transactions in a library."),
        QStringLiteral("A database that travels with your files."),
        QStringLiteral("Public domain, everywhere."),
        QStringLiteral("Tested like few programs ever are."),
        QStringLiteral("From phones to airplanes, SQLite is there."),
        QStringLiteral("The database inside everything."),
        QStringLiteral("Open a file, run a query."),
        QStringLiteral("Crash-safe by design."),
        QStringLiteral("Fast reads, safe writes."),
        QStringLiteral("Full SQL in a few hundred kilobytes."),
        QStringLiteral("Zero setup, zero administration."),
        QStringLiteral("The application file format of choice."),
        QStringLiteral("Write-ahead logging for busy readers."),
        QStringLiteral("JSON, full-text search and more built in."),
        QStringLiteral("A stable file format for decades to come."),
        QStringLiteral("Copy the file, copy the database."),
        QStringLiteral("Embedded, not embattled."),
        QStringLiteral("SQL as it should be: simple."),
        QStringLiteral("Reliable storage for every application."),
        QStringLiteral("Transactions you can trust."),
        QStringLiteral("Billions of databases and counting."),
        QStringLiteral("Lightweight on resources, heavy on features."),
        QStringLiteral("Small enough to embed, strong enough to rely on."),
        QStringLiteral("Indexes, views and triggers in one file."),
        QStringLiteral("Queries that run where your data lives."),
        QStringLiteral("The database engine you already have."),
        QStringLiteral("Portable across every platform."),
        QStringLiteral("Self-contained and dependable."),
        QStringLiteral("SQLite: think small, achieve big."),
        QStringLiteral("Make every file a database."),
        QStringLiteral("Simply SQLite."),
    };
    return taglines;
}

} // namespace Tallowin
