#pragma once

#include <QString>

class QWidget;

namespace tidemark {

// The program's open and save file dialogs. Tests queue the file names the next dialogs answer,
// so that no dialog ever waits for a user; an empty name answers as Cancel does.
class FileDialog final {
public:
    // The chosen file, or an empty text when the user cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption,
                                   const QString& folder = {}, const QString& filter = {});
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& folder = {}, const QString& filter = {});

    // Tests: the next dialog answers `fileName` at once without showing anything.
    static void setNextFileName(const QString& fileName);
    // Tests: how many dialogs answered from the queue since the last reset.
    static int answeredFromQueue();
    static void resetTestHooks();
};

} // namespace tidemark
