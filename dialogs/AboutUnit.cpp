#include "dialogs/AboutUnit.h"

#include "dialogs/HtmlListBox.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "dialogs/MakerSites.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// The logo lives in this library's resources, which a static library must register itself.
static void initDialogResources() {
    // Qt's resource macro cannot be used inside a namespace, which is why this helper sits at
    // global scope. The constructor calls it before it loads the logo from the ":/dialogs"
    // resource path; otherwise that pixmap would be empty.
    Q_INIT_RESOURCE(dialogs);
}

namespace tidemark {
namespace {

constexpr int kClientWidth = 289;
constexpr int kClientHeight = 213;
// The panel takes the bottom 41 pixels (y 172 to 213) and the list the 84 pixels above it (y 88 to
// 172). That leaves the labels at y 44 to 80 clear.
constexpr int kListHeight = 84;
constexpr int kButtonPanelHeight = 41;

// Vertical centring is always added to the horizontal alignment given. The width is adjusted after
// setGeometry, so a later geometry call in this helper cannot undo it.
QLabel* makeLabel(const QString& text, const QRect& place, Qt::Alignment alignment,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    look::fitWidthToText(label);
    return label;
}

// The three-argument arg replaces %1, %2 and %3 in one pass, so a percent sign inside a name is
// not read as another placeholder. QLatin1String requires the three texts to be Latin-1.
QString creditLine(const char* url, const char* name, const char* rest) {
    return QStringLiteral("<small><a href=\"%1\">%2</a> %3</small>")
        .arg(QLatin1String(url), QLatin1String(name), QLatin1String(rest));
}

} // namespace

// With CustomizeWindowHint only the listed buttons appear: title, system menu, minimise and close,
// and no maximise.
TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
    initDialogResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Veltrami"));
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/dialogs/TidemarkLogo.jpg")));
    Image1->setGeometry(1, 1, 206, 35);

    // The notice is right-aligned and ends at x 88, and the next label starts at x 93
    // left-aligned, so the two read as one line.
    NoticeLabel =
        makeLabel(QStringLiteral("Copyright \u00a9"), {11, 44, 77, 14}, Qt::AlignRight, this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));

    Label3 = makeLabel(QStringLiteral("Veltrami"), {93, 44, 85, 14}, Qt::AlignLeft, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // The label is made to look like a link by its font, palette colour and hand cursor rather
    // than by markup.
    QFont underlined = Label3->font();
    underlined.setUnderline(true);
    Label3->setFont(underlined);
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, QColor::fromRgb(look::kLinkColour));
    Label3->setPalette(blue);
    Label3->setCursor(Qt::PointingHandCursor);

    // TIDEMARK_VERSION must expand to a string literal, because it is joined to the text at
    // compile time.
    Version = makeLabel(QStringLiteral("Tidemark Version " TIDEMARK_VERSION), {12, 60, 150, 13},
                        Qt::AlignHCenter, this);
    Version->setObjectName(QStringLiteral("Version"));

    // This label is rich text with a real anchor, and routeLinks takes over what a click on it
    // does.
    HTMLStaticText2 = makeLabel(QStringLiteral("<p align=\"center\"><a href=\"%1\">Veltrami Home "
                                               "Page</a></p>")
                                    .arg(QLatin1String(kMakerHomePage)),
                                {180, 64, 100, 16}, Qt::AlignHCenter, this);
    HTMLStaticText2->setObjectName(QStringLiteral("HTMLStaticText2"));
    HTMLStaticText2->setToolTip(QLatin1String(kMakerHomeHost));
    routeLinks(HTMLStaticText2);

    // The panel is made before the list because the list's top is read from Panel1->y().
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kClientHeight - kButtonPanelHeight, kClientWidth, kButtonPanelHeight);
    JvXPButton2 = new QPushButton(QStringLiteral("OK"), Panel1);
    JvXPButton2->setObjectName(QStringLiteral("JvXPButton2"));
    JvXPButton2->setGeometry(108, 10, look::kButtonWidth, look::kButtonHeight);
    connect(JvXPButton2, &QPushButton::clicked, this, &TAboutBox::JvXPButton2Click);

    HTMListBox1 = new HtmlListBox(this);
    HTMListBox1->setObjectName(QStringLiteral("HTMListBox1"));
    HTMListBox1->setGeometry(0, Panel1->y() - kListHeight, kClientWidth, kListHeight);
    // The list is filled last, once its geometry is set.
    fillAcknowledgements();
}

void TAboutBox::fillAcknowledgements() {
    // The heading is added without a bullet; every credit line after it is bulleted.
    HTMListBox1->addItem(QStringLiteral("<B>Acknowledgements:</B>"));
    HTMListBox1->addItem(
        creditLine("https://www.qt.io/", "Qt", "application framework, The Qt Company"), true);
    HTMListBox1->addItem(
        creditLine("https://www.sqlite.org/", "SQLite", "database engine, D. Richard Hipp"), true);
    HTMListBox1->addItem(
        creditLine("https://libsodium.org/", "libsodium", "crypto library, Frank Denis"), true);
    HTMListBox1->addItem(
        creditLine("https://libzip.org/", "libzip", "ZIP library, Dieter Baron, Thomas Klausner"),
        true);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // The dialog is re-centred on every show, not only the first. Focusing OK makes Enter accept
    // the dialog.
    look::centreOnScreen(this);
    JvXPButton2->setFocus();
    QDialog::showEvent(event);
}

void TAboutBox::JvXPButton2Click() {
    accept();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Only keys that FormKeyPress leaves unhandled reach QDialog's default handling.
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool TAboutBox::FormKeyPress(const QKeyEvent* event) {
    // Escape rejects the dialog, the same as closing it; any other key returns false.
    if (event->key() != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

} // namespace tidemark
