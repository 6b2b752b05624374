#include "dialogs/FileDialog.h"

#include <QFileDialog>
#include <QQueue>

namespace tidemark {
namespace {

struct TestHooks {
    QQueue<QString> fileNames;
    int answered = 0;
};

TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
}

bool answerFromQueue(QString& fileName) {
    TestHooks& hooks = testHooks();
    if (hooks.fileNames.isEmpty())
        return false;
    fileName = hooks.fileNames.dequeue();
    ++hooks.answered;
    return true;
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    QString fileName;
    if (answerFromQueue(fileName))
        return fileName;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    QString fileName;
    if (answerFromQueue(fileName))
        return fileName;
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

void FileDialog::setNextFileName(const QString& fileName) {
    testHooks().fileNames.enqueue(fileName);
}

int FileDialog::answeredFromQueue() {
    return testHooks().answered;
}

void FileDialog::resetTestHooks() {
    testHooks() = {};
}

} // namespace tidemark
