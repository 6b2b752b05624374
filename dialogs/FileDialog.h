#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace tidemark {

// The system's standard open and save dialogs as the program uses them: no question before an
// existing file is overwritten, a typed name that does not exist accepted by the open dialog, and
// the default extension added to a chosen name without one. Tests queue file names so that no
// dialog ever waits for a user: a queued name is returned at once and the request recorded.
class FileDialog final {
public:
    enum class Mode { open, save };

    struct Request {
        Mode mode = Mode::open;
        QString title;
        // One filter in Qt's form, "Tidemark File (*.td)".
        QString filter;
        // Without the dot: "td".
        QString defaultSuffix;
        // The folder the dialog starts in.
        QString folder;
        // The name offered in the name box ("" for none).
        QString fileName;
        // Save dialogs: ask before an existing file is replaced.
        bool askBeforeOverwrite = false;
        // Open dialogs: accept a typed name that does not exist.
        bool acceptMissingFile = true;
    };

    // Shows the dialog modally; the chosen file's name, or "" when the user cancelled.
    static QString show(QWidget* parent, const Request& request);

    // The system's plain dialogs (an existing file is replaced only after a question).
    static QString getOpenFileName(QWidget* parent, const QString& caption,
                                   const QString& folder = {}, const QString& filter = {});
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& folder = {}, const QString& filter = {});

    // `fileName` with ".suffix" appended when its last part has no extension.
    static QString withDefaultSuffix(const QString& fileName, const QString& suffix);

    // Tests: the next show() returns this name (the default extension added as a user's typed
    // name gets it); "" answers as a cancelled dialog.
    static void setNextFileName(const QString& fileName);
    // Tests: the requests of the dialogs answered from the queue since the last call.
    static QList<Request> takeShown();
    // Tests: how many dialogs answered from the queue since the last reset.
    static int answeredFromQueue();
    // Tests: forget queued names and recorded requests.
    static void resetTestHooks();
};

} // namespace tidemark
