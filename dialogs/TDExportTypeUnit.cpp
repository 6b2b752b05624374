/*
 * Builds the fixed-size export type dialog: three radio buttons, with the first selected, and an
 * OK button. The form filters key presses from its radio buttons and its OK button, so Esc closes
 * it wherever the focus is. The caller reads the chosen type from the public radio button members.
 */
#include "dialogs/TDExportTypeUnit.h"

#include "dialogs/Look.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace tidemark {
namespace {

constexpr int kClientWidth = 253;
constexpr int kClientHeight = 123;

QRadioButton* makeRadio(const char* name, const char* caption, int y, QWidget* parent) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), parent);
    radio->setObjectName(QLatin1String(name));
    radio->setGeometry(20, y, 225, 17);
    // The form watches this radio button's keys through eventFilter, so Esc reaches FormKeyPress
    // before the radio button handles it.
    radio->installEventFilter(parent);
    return radio;
}

} // namespace

TTDExportTypeForm::TTDExportTypeForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TDExportTypeForm"));
    setWindowTitle(QStringLiteral("Tidemark Export"));
    setFixedSize(kClientWidth, kClientHeight);

    JvRadioButton2 = makeRadio("JvRadioButton2", "Export Labels Only", 8, this);
    JvRadioButton1 = makeRadio("JvRadioButton1", "Export Links Only", 34, this);
    JvRadioButton3 =
        makeRadio("JvRadioButton3", "Export Links and Labels in HTML Format", 60, this);
    JvRadioButton2->setChecked(true);
    // The three stay aligned; where the font is wider than the designed one they move in
    // together rather than run out of the window.
    int widest = 0;
    for (QRadioButton* radio : {JvRadioButton2, JvRadioButton1, JvRadioButton3})
        widest = std::max(widest, radio->sizeHint().width());
    // If the widest text needs 240, the left edge becomes 253 - 4 - 240 = 9. If it needs 200, it
    // stays at 20. If it needs 260, it is clamped to 0.
    const int left = std::max(0, std::min(20, kClientWidth - look::kEdgeMargin - widest));
    for (QRadioButton* radio : {JvRadioButton2, JvRadioButton1, JvRadioButton3})
        radio->setGeometry(left, radio->y(), std::max(radio->width(), widest), radio->height());

    JvXPButton1 = new QPushButton(QStringLiteral("OK"), this);
    JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    JvXPButton1->setGeometry(90, 92, look::kButtonWidth, look::kButtonHeight);
    // As the default button, OK answers Enter.
    JvXPButton1->setDefault(true);
    JvXPButton1->installEventFilter(this);
    connect(JvXPButton1, &QPushButton::clicked, this, &TTDExportTypeForm::JvXPButton1Click);

    setTabOrder(JvRadioButton2, JvRadioButton1);
    setTabOrder(JvRadioButton1, JvRadioButton3);
    setTabOrder(JvRadioButton3, JvXPButton1);
}

void TTDExportTypeForm::showEvent(QShowEvent* event) {
    look::centreOnScreen(this);
    // Focus returns to the first radio button each time the dialog is shown.
    JvRadioButton2->setFocus();
    QDialog::showEvent(event);
}

void TTDExportTypeForm::JvXPButton1Click() {
    accept();
}

void TTDExportTypeForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool TTDExportTypeForm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses that FormKeyPress handles, which means Esc, are consumed; every other event
    // goes on to the control.
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TTDExportTypeForm::FormKeyPress(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape)
        return false;
    // close() ends the dialog the same way as the close box.
    close();
    return true;
}

} // namespace tidemark
