#include "dialogs/FileDialog.h"

#include <utility>

#include <QFileDialog>
#include <QQueue>

namespace tidemark {
namespace {

struct TestHooks {
    QQueue<QString> names;
    QList<FileDialog::Request> shown;
};

TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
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
        return withDefaultSuffix(hooks.names.dequeue(), request.defaultSuffix);
    }
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    if (request.mode == Mode::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name that does not exist is accepted; opening it then reports the failure.
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withDefaultSuffix(dialog.selectedFiles().constFirst(), request.defaultSuffix);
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
