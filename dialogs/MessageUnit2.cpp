/*
 * ShowMessageDialog builds a TMessageForm for a request, passes it the kind, caption, text and
 * value name through setters that only store them, runs it modally and returns its result. The
 * stored values take effect in FormShow, run from showEvent. It sets the title and text, sizes the
 * window by whether a check box is wanted, puts the buttons on the bottom edge and lays them out
 * by kind. Each button holds its code in a dynamic property, and a click turns that code into the
 * modal result the dialog closes with. Tests can queue answers so that no form is built.
 */
#include "dialogs/MessageUnit2.h"

#include "dialogs/ExceptionDisplay.h"
#include "dialogs/HtmlStaticText.h"
#include "dialogs/Look.h"
#include "dialogs/ShowChoice.h"

#include <optional>

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

namespace tidemark {
namespace {

constexpr int kClientWidth = 257;
constexpr int kTextPanelHeight = 80;
// The original window measured 164 and 144 pixels with its frame; the frame is the window
// manager's here, so these are the client heights inside it.
constexpr int kClientHeightWithCheckBox = 130;
constexpr int kClientHeightWithoutCheckBox = 110;
constexpr int kButtonBottomMargin = 4;
// The name of the dynamic property on each button that holds its button code, read back by
// closeWithCodeOf.
constexpr char kCodeProperty[] = "Tag";

struct TestHooks {
    QQueue<int> answers;
    QList<MessageRequest> shown;
};

TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
}

// A request is recorded only when an answer is queued for it. With no queued answers,
// ShowMessageDialog falls through to a real dialog.
std::optional<int> takeTestAnswer(const MessageRequest& request) {
    TestHooks& hooks = testHooks();
    if (hooks.answers.isEmpty())
        return std::nullopt;
    hooks.shown.append(request);
    return hooks.answers.dequeue();
}

QPushButton* makeButton(const QString& name, int left, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // The y of 105 is where placeButtonsVertically puts buttons at the check-box height: 130 - 4 -
    // 21. LayoutButtons overwrites the code 0 before the form is shown.
    button->setGeometry(left, 105, look::kButtonWidth, look::kButtonHeight);
    button->setProperty(kCodeProperty, 0);
    return button;
}

} // namespace

int ShowMessageDialog(const MessageRequest& request) {
    // This is checked before the test hooks, so a request that is not shown neither uses up a
    // queued answer nor is recorded.
    if (!request.show)
        return mrNone;
    if (const auto answer = takeTestAnswer(request))
        return *answer;
    // Held by a guard: the owner may destroy its children, the form among them, while it runs.
    QPointer<TMessageForm> form = new TMessageForm(request.owner);
    form->setButtonKind(request.buttonKind);
    form->setCaption(request.caption);
    form->setMessage(request.message);
    form->setValueName(request.valueName);
    // exec shows the form, so FormShow runs inside this call with the values just set; values set
    // after exec would not reach this showing.
    const int result = form->exec();
    // If the owner destroyed the form during exec, the guard holds null and the delete does
    // nothing.
    delete form.data();
    return result;
}

TMessageForm::TMessageForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint),
      Panel1(new QFrame(this)), HTMLStaticText1(new HtmlStaticText(Panel1)),
      JvXPCheckbox1(new QCheckBox(QStringLiteral("Do not again show this message "), Panel1)),
      JvXPButton1(makeButton(QStringLiteral("JvXPButton1"), 10, Panel1)),
      JvXPButton2(makeButton(QStringLiteral("JvXPButton2"), 92, Panel1)),
      JvXPButton3(makeButton(QStringLiteral("JvXPButton3"), 174, Panel1)) {
    setObjectName(QStringLiteral("MessageForm"));
    // This is the check-box height for now; FormShow sets the final height each time the form is
    // shown.
    setFixedSize(kClientWidth, kClientHeightWithCheckBox);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    HTMLStaticText1->setObjectName(QStringLiteral("HTMLStaticText1"));
    HTMLStaticText1->setGeometry(0, 0, kClientWidth, kTextPanelHeight);
    JvXPCheckbox1->setObjectName(QStringLiteral("JvXPCheckbox1"));
    JvXPCheckbox1->setGeometry(40, 85, 189, 17);
    // The check box is widened from its left edge at 40 when its text needs more than 189 pixels
    // in the program font.
    look::fitWidthToText(JvXPCheckbox1);

    connect(JvXPButton1, &QPushButton::clicked, this, &TMessageForm::JvXPButton1Click);
    connect(JvXPButton2, &QPushButton::clicked, this, &TMessageForm::JvXPButton2Click);
    connect(JvXPButton3, &QPushButton::clicked, this, &TMessageForm::JvXPButton3Click);
    connect(JvXPCheckbox1, &QCheckBox::clicked, this, &TMessageForm::JvXPCheckbox1Click);
}

void TMessageForm::showEvent(QShowEvent* event) {
    // FormShow runs before the base class shows the window, so the window is sized and centred
    // before it appears.
    FormShow();
    QDialog::showEvent(event);
}

void TMessageForm::FormShow() {
    setWindowTitle(caption_);
    HTMLStaticText1->setHtml(message_);
    const bool withCheckBox = !valueName_.isEmpty();
    JvXPCheckbox1->setVisible(withCheckBox);
    const int height = withCheckBox ? kClientHeightWithCheckBox : kClientHeightWithoutCheckBox;
    setFixedSize(kClientWidth, height);
    // The panel must take the new size before LayoutButtons runs, because the buttons are centred
    // on the panel's width of 257.
    Panel1->setGeometry(rect());
    // At height 130 the buttons go to y 105. At height 110 they go to y 85, the row the hidden
    // check box would use.
    placeButtonsVertically(height);
    LayoutButtons();
    look::centreOnScreen(this);
    JvXPButton1->setFocus();
}

void TMessageForm::placeButtonsVertically(int clientHeight) {
    for (QPushButton* button : {JvXPButton1, JvXPButton2, JvXPButton3})
        button->move(button->x(), clientHeight - kButtonBottomMargin - look::kButtonHeight);
}

void TMessageForm::LayoutButtons() {
    // Each kind fills its places from the left, so the visible buttons are the first `visible`
    // ones, and the left edges below apply to them in order.
    const auto specs = messageButtonsOf(buttonKind_);
    const std::array<QPushButton*, 3> buttons{JvXPButton1, JvXPButton2, JvXPButton3};
    int visible = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = buttons[i];
        const auto& spec = specs[i];
        button->setVisible(spec.has_value());
        button->setProperty(kCodeProperty, spec ? spec->code : kHiddenButtonCode);
        if (spec) {
            button->setText(QString::fromLatin1(spec->caption));
            ++visible;
        }
    }
    // All three buttons share the standard width, so the third button's width serves for all of
    // them.
    const auto lefts = messageButtonLefts(Panel1->width(), JvXPButton3->width(), visible);
    for (std::size_t i = 0; i < lefts.size(); ++i)
        buttons[i]->move(lefts[i], buttons[i]->y());
    JvXPCheckbox1->setChecked(false);
}

void TMessageForm::JvXPButton1Click() {
    closeWithCodeOf(JvXPButton1);
}

void TMessageForm::JvXPButton2Click() {
    closeWithCodeOf(JvXPButton2);
}

void TMessageForm::JvXPButton3Click() {
    closeWithCodeOf(JvXPButton3);
}

void TMessageForm::closeWithCodeOf(const QPushButton* button) {
    // A hidden button holds -1, which maps to mrNone, so the dialog stays open.
    const int result = modalResultForCode(button->property(kCodeProperty).toInt());
    if (result != mrNone)
        done(result);
}

void TMessageForm::JvXPCheckbox1Click() {
    // The choice is stored on each click rather than when the dialog closes, so it stays stored
    // whichever way the dialog is then closed.
    runShowingErrors([this] { SaveShowChoice(); });
}

void TMessageForm::SaveShowChoice() {
    saveShowChoice(valueName_.toStdString(), JvXPCheckbox1->isChecked());
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool TMessageForm::FormKeyPress(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape)
        return false;
    // Esc answers mrCancel for every kind, including OK and Yes/No, which show no Cancel button.
    done(mrCancel);
    return true;
}

void TMessageForm::reject() {
    done(mrCancel);
}

void TMessageForm::setNextAnswer(int answer) {
    testHooks().answers.enqueue(answer);
}

QList<MessageRequest> TMessageForm::takeShownRequests() {
    return std::exchange(testHooks().shown, {});
}

void TMessageForm::resetTestHooks() {
    testHooks() = {};
}

} // namespace tidemark
