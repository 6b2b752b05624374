/*
 * Shows plain-text QMessageBox dialogs, or answers them from a queue in tests. While the queue
 * holds an answer, show returns it at once and records what it would have shown. The test hooks
 * live in one process-wide static.
 */
#include "dialogs/MessageBox.h"

#include <QQueue>

namespace tidemark {
namespace {

struct TestHooks {
    QQueue<QMessageBox::StandardButton> answers;
    QList<MessageBox::Shown> shown;
};

TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
}

} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    TestHooks& hooks = testHooks();
    // A box is recorded only when an answer is queued for it. Once the queue is empty, show builds
    // and runs real boxes again.
    if (!hooks.answers.isEmpty()) {
        hooks.shown.append({icon, title, text, buttons});
        return hooks.answers.dequeue();
    }
    // The unique_ptr deletes the box when show returns, even though it also has a parent.
    const auto box = build(parent, icon, title, text, buttons);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> MessageBox::build(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    testHooks().answers.enqueue(answer);
}

QList<MessageBox::Shown> MessageBox::takeShown() {
    // Returns the recorded boxes and leaves the list empty for the next test.
    return std::exchange(testHooks().shown, {});
}

void MessageBox::resetTestHooks() {
    testHooks() = {};
}

} // namespace tidemark
