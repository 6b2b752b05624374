#pragma once

#include <functional>

#include <QString>
#include <QUrl>

class QLabel;

namespace tidemark {

// The one rule for every link in the program's HTML texts: a target that names a scheme ("://")
// or a mail address ("mailto:") is handed to the desktop; any other target does nothing.
bool isShellLinkTarget(const QString& target);

// Opens link targets through the desktop (web browser, mail program). Only web, FTP and mail
// addresses are ever opened: a target such as "file://" or a custom scheme from downloaded script
// data could otherwise start a local program.
class LinkOpener final {
public:
    using Recorder = std::function<void(const QUrl&)>;

    // Returns whether the target was handed on.
    static bool open(const QString& target);

    // Tests: hand opened links to the recorder instead of the desktop. An empty recorder restores
    // the desktop.
    static void setTestRecorder(Recorder recorder);
};

// Sends the label's link clicks through LinkOpener::open instead of Qt's own link handling.
void routeLinks(QLabel* label);

} // namespace tidemark
