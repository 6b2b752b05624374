#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tidemark {

class HtmlListBox;

// The about box: the product's logo and version, the maker, a link to the maker's home page and
// the acknowledgements of the libraries the program is built on. It holds no state.
class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void JvXPButton2Click();

private:
    bool FormKeyPress(const QKeyEvent* event);
    void fillAcknowledgements();

    QLabel* Image1;
    QLabel* NoticeLabel;
    QLabel* Label3;
    QLabel* Version;
    QLabel* HTMLStaticText2;
    HtmlListBox* HTMListBox1;
    QFrame* Panel1;
    QPushButton* JvXPButton2;
};

} // namespace tidemark
