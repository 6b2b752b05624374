#pragma once

#include <QAbstractSpinBox>

namespace tidemark {

// The search depth box: a whole number from 1 to 9999 that the user may type freely. Its value is
// the text read as a whole number, and 1 when the text is none; leaving the box corrects a number
// into the range (0 becomes 1, 12345 becomes 9999) and leaves any other text as typed. The spin
// buttons and the arrow keys step by 1, Page Up and Page Down by 10.
class DepthSpinEdit final : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int MinValue = 1;
    static constexpr int MaxValue = 9999;

    explicit DepthSpinEdit(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);
    QString text() const;
    // The box's text field, for drops and tests.
    QLineEdit* editor() const { return lineEdit(); }
    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

    // The corrected text for leaving the box.
    static QString corrected(const QString& text);

signals:
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tidemark
