#pragma once

#include "dialogs/MessageRequest.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QFrame;
class QPushButton;

namespace tidemark {

class HtmlStaticText;

// Shows the message dialog for a request modally and returns its modal result; mrNone when the
// request's show is false.
int ShowMessageDialog(const MessageRequest& request);

// The small modal dialog in which the program words its own messages: a caption, a short HTML
// text and one to three buttons of a fixed set of kinds, optionally a do-not-show check box.
class TMessageForm final : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* owner = nullptr);

    void setButtonKind(int kind) { buttonKind_ = kind; }
    void setCaption(const QString& caption) { caption_ = caption; }
    void setMessage(const QString& message) { message_ = message; }
    void setValueName(const QString& valueName) { valueName_ = valueName; }

    // Captions, codes, visibility and horizontal places of the buttons for the button kind;
    // unticks the check box without storing anything.
    void LayoutButtons();
    // Stores the check box's state under the value name: "false" when ticked (do not show the
    // message again), "true" when not. Raises the registry error when it cannot be stored.
    void SaveShowChoice();

    // Tests: the next ShowMessageDialog call that would show a dialog answers this at once and
    // records its request instead. Answers queue up in the order given.
    static void setNextAnswer(int answer);
    static QList<MessageRequest> takeShownRequests();
    static void resetTestHooks();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window any other way answers Cancel, as Esc does.
    void reject() override;

private slots:
    void JvXPButton1Click();
    void JvXPButton2Click();
    void JvXPButton3Click();
    void JvXPCheckbox1Click();

private:
    void FormShow();
    bool FormKeyPress(const QKeyEvent* event);
    void closeWithCodeOf(const QPushButton* button);
    void placeButtonsVertically(int clientHeight);

    QFrame* Panel1;
    HtmlStaticText* HTMLStaticText1;
    QCheckBox* JvXPCheckbox1;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QPushButton* JvXPButton3;

    int buttonKind_ = mbOK;
    QString caption_;
    QString message_;
    QString valueName_;
};

} // namespace tidemark
