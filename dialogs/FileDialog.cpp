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

// A queued answer when a test left one, else the dialog `show` opens.
template <typename Show> QString answer(Show show) {
    TestHooks& hooks = testHooks();
    if (hooks.fileNames.isEmpty())
        return show();
    ++hooks.answered;
    return hooks.fileNames.dequeue();
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    return answer([&] { return QFileDialog::getOpenFileName(parent, caption, folder, filter); });
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    return answer([&] { return QFileDialog::getSaveFileName(parent, caption, folder, filter); });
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
