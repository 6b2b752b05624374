#include "dialogs/FileDialog.h"

#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace tidemark {
namespace {

struct TestHooks {
    QQueue<QString> names;
    QList<FileDialog::Request> shown;
    int answered = 0;
};

TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
}

// `folder` when it exists, else the nearest folder above it that does; "" for none.
QString nearestExistingFolder(const QString& folder) {
    if (folder.isEmpty())
        return folder;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString above = QFileInfo(path).path();
        if (above == path)
            return {};
        path = above;
    }
    return path;
}

} // namespace

QString FileDialog::withDefaultSuffix(const QString& fileName, const QString& suffix) {
    if (fileName.isEmpty() || suffix.isEmpty() || fileName.endsWith(QLatin1Char('/')))
        return fileName;
    const QString lastPart = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    if (lastPart.contains(QLatin1Char('.')))
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

QString FileDialog::show(QWidget* parent, const Request& request) {
    TestHooks& hooks = testHooks();
    if (!hooks.names.isEmpty()) {
        hooks.shown.append(request);
        ++hooks.answered;
        return withDefaultSuffix(hooks.names.dequeue(), request.defaultSuffix);
    }
    // Qt takes a start folder that does not exist for a file's name in its folder, and offers
    // that name; a remembered folder may have gone or never have been made.
    QFileDialog dialog(parent, request.title, nearestExistingFolder(request.folder),
                       request.filter);
    if (request.mode == Mode::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askBeforeOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name that does not exist may be accepted; opening it then reports the failure.
        dialog.setFileMode(request.acceptMissingFile ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withDefaultSuffix(dialog.selectedFiles().constFirst(), request.defaultSuffix);
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    Request request{Mode::open, caption, filter, {}, folder, {}};
    request.acceptMissingFile = false;
    return show(parent, request);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    Request request{Mode::save, caption, filter, {}, folder, {}};
    request.askBeforeOverwrite = true;
    return show(parent, request);
}

int FileDialog::answeredFromQueue() {
    return testHooks().answered;
}

void FileDialog::setNextFileName(const QString& fileName) {
    testHooks().names.enqueue(fileName);
}

QList<FileDialog::Request> FileDialog::takeShown() {
    return std::exchange(testHooks().shown, {});
}

void FileDialog::resetTestHooks() {
    testHooks() = {};
}

} // namespace tidemark
