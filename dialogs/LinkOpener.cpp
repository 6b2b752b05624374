/*
 * Decides which link targets may leave the program and opens them. A target must first contain
 * "://" or "mailto:", then parse as a URL whose scheme is http, https, ftp or mailto. A test
 * recorder, once set, takes the place of the desktop.
 */
#include "dialogs/LinkOpener.h"

#include <QDesktopServices>
#include <QLabel>

namespace tidemark {
namespace {

// Kept as a function-local static, so it is created on first use and shared by open and
// setTestRecorder.
LinkOpener::Recorder& testRecorder() {
    static LinkOpener::Recorder recorder;
    return recorder;
}

bool isOpenableScheme(const QString& scheme) {
    // The comparison ignores case, so "HTTPS" is accepted like "https".
    for (const char* allowed : {"http", "https", "ftp", "mailto"})
        if (scheme.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool isShellLinkTarget(const QString& target) {
    return target.contains(QLatin1String("://")) || target.contains(QLatin1String("mailto:"));
}

bool LinkOpener::open(const QString& target) {
    if (!isShellLinkTarget(target))
        return false;
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || !isOpenableScheme(url.scheme()))
        return false;
    if (testRecorder()) {
        testRecorder()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void LinkOpener::setTestRecorder(Recorder recorder) {
    testRecorder() = std::move(recorder);
}

void routeLinks(QLabel* label) {
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label is the connection's context, so the connection ends when the label is destroyed.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& target) { LinkOpener::open(target); });
}

} // namespace tidemark
