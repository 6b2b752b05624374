#pragma once

#include "dialogs/WaitCursor.h"
#include "platform/net/IdleHook.h"
#include "update/FtpClient.h"
#include "update/RemoteUpdateRun.h"
#include "update/UpdateWindow.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tidemark {

// The script update window. By hand the user presses "Run" as often as wanted; unattended
// (AutoRun, set by the start-up check) the update starts two seconds after the window is shown and
// the window closes when it has ended. The run itself lives in update::RemoteUpdateRun; this
// class is its window.
class TRemoteUpdateForm final : public QDialog, private update::UpdateWindow {
    Q_OBJECT
public:
    static constexpr int HelpContext = 680;
    static constexpr const char* HelpFile = "VELTRAMI.HLP";
    static constexpr int Timer1Interval = 2000;

    // `scriptTable` is the structure that new table files must have before they replace the old.
    explicit TRemoteUpdateForm(db::TableDef scriptTable, QWidget* owner = nullptr);
    ~TRemoteUpdateForm() override;

    // Set before the window is shown, for the unattended mode.
    bool AutoRun = false;

    // The folder the last run of this window read as the program folder; empty before a run.
    const std::string& exeFolder() const { return run_.exeFolder(); }
    // Whether the Close item of the system menu (and the close box) would close the window.
    bool closeItemEnabled() const { return closeItemEnabled_; }
    bool running() const { return running_; }

    // The update run ("Run", or the timer with no sender). Errors that leave it are shown by the
    // application's exception display.
    void JvXPButton1Click();

signals:
    // F1: help context 680 of "VELTRAMI.HLP" in the program folder, for the help viewer.
    void helpRequested(const QString& helpFile, int context);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void done(int result) override;

private slots:
    void Timer1Timer();
    void JvXPButton2Click();

private:
    void FormShow();
    // Runs the update; false when an error left it (the exception display has shown it).
    bool runUpdate();
    void closeIfRequested();
    bool FormKeyPress(const QKeyEvent* event);
    void FormClose();
    void requestHelp();

    // update::UpdateWindow
    void setBusyCursor(bool busy) override;
    void setRunEnabled(bool enabled) override;
    void setCloseEnabled(bool enabled) override;
    void clearMemo() override;
    void addMemoLine(const std::string& text) override;
    void setProgress(int position) override;
    void showWarning(const std::string& text) override;

    update::FtpClient IdFTP1;
    // Keeps the windows processing their events while the FTP client blocks, for as long as this
    // window exists; the hook that was in force before comes back with its destruction.
    net::ScopedIdleHook IdAntiFreeze1;
    update::RemoteUpdateRun run_;
    QTimer* Timer1;
    QTextEdit* Memo1;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QProgressBar* JvSpecialProgress1;
    int memoLineCount_ = 0;
    bool closeItemEnabled_ = true;
    WaitCursor busyCursor_;
    bool running_ = false;
    bool closeRequested_ = false;
};

} // namespace tidemark
