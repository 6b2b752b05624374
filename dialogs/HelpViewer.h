#pragma once

#include "dialogs/HelpFile.h"

#include <QDialog>
#include <QStringList>

class QTextBrowser;

namespace tidemark {

// The help window: one topic of a help file at a time, with links to other topics of the file
// ("help:NUMBER") and to web pages. It stays open beside the program's windows; a new request
// shows its topic in the same window.
class HelpViewer final : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows `context` of the help file `fileName`, found in the first of `folders` that holds it.
    // A missing file, an unreadable one or a missing topic is shown in a message box instead.
    static void showHelp(const QStringList& folders, const QString& fileName, int context);
    // The window showHelp uses; null before the first topic was shown.
    static HelpViewer* instance();

    int context() const { return context_; }
    QString fileName() const { return fileName_; }
    QTextBrowser* browser() const { return browser_; }

    void showTopic(const HelpFile& file, const QString& fileName, int context);

private:
    void followLink(const QUrl& url);

    QTextBrowser* browser_;
    HelpFile file_;
    QString fileName_;
    int context_ = -1;
};

} // namespace tidemark
