#include "update/RemoteUpdateUnit.h"

#include "dialogs/ApplicationTitle.h"
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/Look.h"
#include "dialogs/MessageBox.h"
#include "update/MemoLines.h"

#include <algorithm>
#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace tidemark {
namespace {

constexpr int kClientWidth = 268;
constexpr int kClientHeight = 143;
constexpr int kProgressTop = 42;
constexpr int kProgressHeight = 15;
constexpr int kMemoTop = kProgressTop + kProgressHeight;

QPushButton* makeButton(const QString& caption, const char* name, int left, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 12, look::kButtonWidth, look::kButtonHeight);
    return button;
}

} // namespace

TRemoteUpdateForm::TRemoteUpdateForm(db::TableDef scriptTable, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      IdAntiFreeze1([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }),
      run_(*this, IdFTP1, std::move(scriptTable)) {
    setObjectName(QStringLiteral("RemoteUpdateForm"));
    setWindowTitle(QStringLiteral("Remote Script Update"));
    setFixedSize(kClientWidth, kClientHeight);

    JvXPButton1 = makeButton(QStringLiteral("Run"), "JvXPButton1", 55, this);
    JvXPButton2 = makeButton(QStringLiteral("Close"), "JvXPButton2", 139, this);
    setTabOrder(JvXPButton1, JvXPButton2);
    connect(JvXPButton1, &QPushButton::clicked, this, &TRemoteUpdateForm::JvXPButton1Click);
    connect(JvXPButton2, &QPushButton::clicked, this, &TRemoteUpdateForm::JvXPButton2Click);

    JvSpecialProgress1 = new QProgressBar(this);
    JvSpecialProgress1->setObjectName(QStringLiteral("JvSpecialProgress1"));
    JvSpecialProgress1->setGeometry(0, kProgressTop, kClientWidth, kProgressHeight);
    JvSpecialProgress1->setRange(0, 100);
    JvSpecialProgress1->setTextVisible(true);
    JvSpecialProgress1->setAlignment(Qt::AlignCenter);
    setProgress(0);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, kMemoTop, kClientWidth, kClientHeight - kMemoTop);
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFocusPolicy(Qt::ClickFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1Interval);
    connect(Timer1, &QTimer::timeout, this, &TRemoteUpdateForm::Timer1Timer);
}

TRemoteUpdateForm::~TRemoteUpdateForm() = default;

void TRemoteUpdateForm::showEvent(QShowEvent* event) {
    look::centreOnScreen(this);
    QDialog::showEvent(event);
    // A window restored from its minimised state is shown again by the desktop: that must not
    // start the timer, and so a second unattended run, once more.
    if (!event->spontaneous())
        FormShow();
}

void TRemoteUpdateForm::FormShow() {
    if (AutoRun) {
        JvXPButton1->setEnabled(false);
        JvXPButton2->setEnabled(false);
    } else {
        JvXPButton1->setFocus();
    }
    Timer1->start();
}

void TRemoteUpdateForm::Timer1Timer() {
    Timer1->stop();
    if (!AutoRun)
        return;
    // An error that leaves the run leaves the timer handler too: the window then stays open.
    if (runUpdate())
        closeRequested_ = true;
    closeIfRequested();
}

void TRemoteUpdateForm::JvXPButton1Click() {
    runUpdate();
    closeIfRequested();
}

bool TRemoteUpdateForm::runUpdate() {
    running_ = true;
    try {
        run_.JvXPButton1Click();
    } catch (const std::exception& error) {
        running_ = false;
        showException(error);
        return false;
    }
    running_ = false;
    return true;
}

void TRemoteUpdateForm::closeIfRequested() {
    if (closeRequested_)
        done(QDialog::Rejected);
}

void TRemoteUpdateForm::JvXPButton2Click() {
    done(QDialog::Rejected);
}

void TRemoteUpdateForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool TRemoteUpdateForm::FormKeyPress(const QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        requestHelp();
        return true;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    done(QDialog::Rejected);
    return true;
}

void TRemoteUpdateForm::requestHelp() {
    emit helpRequested(QLatin1String(HelpFile), HelpContext);
}

void TRemoteUpdateForm::closeEvent(QCloseEvent* event) {
    // A run whose wait has no limit would keep the window open for good: the close box ends it as
    // Esc does.
    if (running_ && run_.endWaitWithoutLimit())
        closeRequested_ = true;
    // The Close item is greyed during a run; a close box that the desktop still offers does the
    // same as the greyed item: nothing.
    if (running_ || !closeItemEnabled_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Closing while a run is going only records the wish; the window closes once the run has
// returned, so the run never loses its window. A wait without a limit ends at once, or the run
// would never return.
void TRemoteUpdateForm::done(int result) {
    if (running_) {
        closeRequested_ = true;
        run_.endWaitWithoutLimit();
        return;
    }
    closeRequested_ = false;
    Timer1->stop();
    FormClose();
    QDialog::done(result);
}

void TRemoteUpdateForm::FormClose() {
    const std::string& folder = run_.exeFolder();
    if (!folder.empty())
        QDir::setCurrent(QString::fromStdString(folder)); // an unusable folder changes nothing
}

void TRemoteUpdateForm::setBusyCursor(bool busy) {
    busyCursor_.show(busy);
}

void TRemoteUpdateForm::setRunEnabled(bool enabled) {
    JvXPButton1->setEnabled(enabled);
}

void TRemoteUpdateForm::setCloseEnabled(bool enabled) {
    JvXPButton2->setEnabled(enabled);
    closeItemEnabled_ = enabled;
}

void TRemoteUpdateForm::clearMemo() {
    Memo1->clear();
    memoLineCount_ = 0;
}

void TRemoteUpdateForm::addMemoLine(const std::string& text) {
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    for (const std::string& line : update::memoLines(text)) {
        if (memoLineCount_++ > 0)
            cursor.insertBlock();
        cursor.setBlockFormat(centred);
        cursor.insertText(QString::fromStdString(line));
    }
    Memo1->setTextCursor(cursor);
    Memo1->ensureCursorVisible();
}

void TRemoteUpdateForm::setProgress(int position) {
    const int shown = std::clamp(position, 0, 100);
    JvSpecialProgress1->setValue(shown);
    // The bar's own "%p%" would take the locale's digits and percent sign; like the main window's
    // bar it shows a text of ours, in the decimal digits of every other number of the program.
    JvSpecialProgress1->setFormat(QString::number(shown) + QLatin1Char('%'));
}

void TRemoteUpdateForm::showWarning(const std::string& text) {
    MessageBox::show(this, QMessageBox::Warning, QLatin1String(kApplicationTitle),
                     QString::fromStdString(text));
}

} // namespace tidemark
