#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace tidemark {

// The export type dialog: which text of the results' link columns the export carries. It has no
// way to cancel: OK, Esc and the close box all close it and the export goes on with the choice
// that is selected.
class TTDExportTypeForm final : public QDialog {
    Q_OBJECT
public:
    explicit TTDExportTypeForm(QWidget* owner = nullptr);

    // In the dialog's order: "Export Labels Only" (selected at the start), "Export Links Only",
    // "Export Links and Labels in HTML Format".
    QRadioButton* JvRadioButton2;
    QRadioButton* JvRadioButton1;
    QRadioButton* JvRadioButton3;
    QPushButton* JvXPButton1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The form sees the keys before its controls.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void JvXPButton1Click();

private:
    bool FormKeyPress(const QKeyEvent* event);
};

} // namespace tidemark
