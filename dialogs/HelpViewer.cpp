/*
 * Shows help topics in one shared window, which the static showHelp finds, replaces or creates.
 * showHelp finds the file in the first folder that holds it, loads and parses it, and checks the
 * topic. Only then does it hand the file to showTopic. The window keeps its own copy of the file,
 * so "help:NUMBER" links resolve without reading the file again; any other link goes to
 * LinkOpener. Failures go to a warning box and leave the window as it was.
 */
#include "dialogs/HelpViewer.h"

#include "dialogs/ApplicationTitle.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QPointer<HelpViewer>& viewer() {
    // QPointer becomes null once the window is deleted, either on close because of
    // WA_DeleteOnClose or together with its parent. The next request then builds a new window.
    static QPointer<HelpViewer> shown;
    return shown;
}

void tellUser(const QString& text) {
    MessageBox::show(QApplication::activeWindow(), QMessageBox::Warning,
                     QLatin1String(kApplicationTitle), text);
}

} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    // With link opening off, the browser never navigates on its own; every click arrives at
    // followLink through anchorClicked.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
}

HelpViewer* HelpViewer::instance() {
    return viewer().data();
}

void HelpViewer::showTopic(const HelpFile& file, const QString& fileName, int context) {
    const std::optional<HelpTopic> topic = file.topic(context);
    // A missing topic leaves the window and its stored file unchanged.
    if (!topic)
        return;
    file_ = file;
    fileName_ = fileName;
    context_ = context;
    const QString title = QString::fromStdString(topic->title);
    // An empty topic title falls back to the application title followed by " Help".
    setWindowTitle(title.isEmpty() ? QLatin1String(kApplicationTitle) + QStringLiteral(" Help")
                                   : title);
    browser_->setHtml(QString::fromStdString(topic->html));
}

void HelpViewer::followLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("help")) {
        bool ok = false;
        // "help:12" has the path "12" and gives 12; "help:abc" fails the parse and is reported as
        // a missing topic.
        const int context = url.path().toInt(&ok);
        if (ok && file_.topic(context))
            showTopic(file_, fileName_, context);
        else
            tellUser(
                QStringLiteral("The help file \"%1\" has no topic %2.").arg(fileName_, url.path()));
        return;
    }
    LinkOpener::open(url.toString());
}

void HelpViewer::showHelp(const QStringList& folders, const QString& fileName, int context) {
    QString path;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(fileName);
        // Empty folder entries are skipped, since QDir("") would mean the current folder. The
        // first folder that holds the file wins.
        if (!folder.isEmpty() && QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        tellUser(QStringLiteral("The help file \"%1\" was not found in %2.")
                     .arg(fileName, folders.isEmpty() ? QStringLiteral("the program folder")
                                                      : folders.join(QStringLiteral(" or "))));
        return;
    }
    HelpFile file;
    try {
        file = HelpFile::load(path.toStdString());
    } catch (const Exception& error) {
        tellUser(QString::fromStdString(error.message()));
        return;
    }
    if (!file.topic(context)) {
        tellUser(
            QStringLiteral("The help file \"%1\" has no topic %2.").arg(fileName).arg(context));
        return;
    }
    // Over an open modal window (the script update window) the help must belong to that window,
    // or the modal window would block it.
    QWidget* owner = QApplication::activeModalWidget();
    // A window that belongs to another modal window, or to none, is deleted so the new one belongs
    // to the current owner. The deleted window's QPointer then reads null.
    if (!viewer().isNull() && viewer()->parentWidget() != owner)
        delete viewer().data();
    if (viewer().isNull())
        viewer() = new HelpViewer(owner);
    viewer()->showTopic(file, fileName, context);
    // raise and activateWindow bring an existing window to the front when it is already shown.
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
}

} // namespace tidemark
