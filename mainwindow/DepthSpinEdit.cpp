#include "mainwindow/DepthSpinEdit.h"

#include <algorithm>

#include <QLineEdit>

namespace tidemark {

namespace {

// The text as a whole number, as the class library reads one: optional blanks around it, an
// optional sign, decimal digits or "$" and hex digits.
bool wholeNumber(const QString& text, long long& number) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toLongLong(&ok, 16);
    else
        number = trimmed.toLongLong(&ok, 10);
    return ok && !trimmed.isEmpty();
}

} // namespace

DepthSpinEdit::DepthSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("100"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &DepthSpinEdit::valueChanged);
}

int DepthSpinEdit::value() const {
    long long number = 0;
    if (!wholeNumber(text(), number))
        return MinValue;
    return static_cast<int>(std::clamp<long long>(number, -2147483647LL, 2147483647LL));
}

void DepthSpinEdit::setValue(int value) {
    setText(QString::number(std::clamp(value, MinValue, MaxValue)));
}

QString DepthSpinEdit::text() const {
    return lineEdit()->text();
}

void DepthSpinEdit::setText(const QString& text) {
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void DepthSpinEdit::stepBy(int steps) {
    const long long next = static_cast<long long>(value()) + steps;
    setText(QString::number(std::clamp<long long>(next, MinValue, MaxValue)));
    selectAll();
}

QValidator::State DepthSpinEdit::validate(QString&, int&) const {
    // Any text may stand while the box has the focus; leaving it corrects what can be corrected.
    return QValidator::Acceptable;
}

QString DepthSpinEdit::corrected(const QString& text) {
    long long number = 0;
    if (!wholeNumber(text, number))
        return text;
    return QString::number(std::clamp<long long>(number, MinValue, MaxValue));
}

QAbstractSpinBox::StepEnabled DepthSpinEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < MaxValue)
        enabled |= StepUpEnabled;
    if (value() > MinValue)
        enabled |= StepDownEnabled;
    return enabled;
}

void DepthSpinEdit::focusOutEvent(QFocusEvent* event) {
    setText(corrected(text()));
    QAbstractSpinBox::focusOutEvent(event);
}

} // namespace tidemark
