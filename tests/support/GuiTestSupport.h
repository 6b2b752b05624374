#pragma once

// Helpers for Qt Test windows tests. Header only: the test support library itself has no Qt.

#include <functional>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdlib.h>

namespace tidemark::test {

// Saves a picture of a window as screenshots/<name>.png beside the test executable (in the build
// folder), for a person to look at. Returns the file's path, or "" when it could not be saved.
inline QString saveScreenshot(QWidget* window, const QString& name) {
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return {};
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

// Runs `action` on the next modal window as soon as it is open, so a test can drive a window that
// runs its own event loop (exec). When none opens or it is still open after the timeout, every
// modal window is closed, so the test fails instead of hanging.
inline void onNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000) {
    auto* poll = new QTimer(qApp);
    const QDeadlineTimer deadline(timeoutMs);
    auto acted = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, acted, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && !*acted) {
            *acted = true;
            action(modal);
        }
        if (deadline.hasExpired()) {
            for (int i = 0; i < 10 && QApplication::activeModalWidget() != nullptr; ++i)
                QApplication::activeModalWidget()->close();
            poll->deleteLater();
        } else if (*acted && QApplication::activeModalWidget() == nullptr) {
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Clicks across a label, row by row, until `opened` reports that a link was activated; the label
// offers no way to ask where its links are drawn. Returns whether a link was activated.
inline bool clickLinkIn(QLabel* label, const std::function<bool()>& opened) {
    for (int y = 1; y < label->height(); y += 2) {
        for (int x = 1; x < label->width(); x += 5) {
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            if (opened())
                return true;
        }
    }
    return false;
}

// Points TIDEMARK_HKLM at a hive file while it lives.
class ScopedHive final {
public:
    explicit ScopedHive(const std::string& path) : previous_(qgetenv("TIDEMARK_HKLM")) {
        setenv("TIDEMARK_HKLM", path.c_str(), 1);
    }
    ~ScopedHive() {
        if (previous_.isNull())
            unsetenv("TIDEMARK_HKLM");
        else
            setenv("TIDEMARK_HKLM", previous_.constData(), 1);
    }
    ScopedHive(const ScopedHive&) = delete;
    ScopedHive& operator=(const ScopedHive&) = delete;

private:
    QByteArray previous_;
};

} // namespace tidemark::test
