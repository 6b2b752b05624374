#pragma once

#include <QScrollArea>

class QLabel;
class QVBoxLayout;

namespace tidemark {

// A white list of one-line HTML items of equal height, for reading only: it takes no focus and
// has no selection. Links go through LinkOpener.
class HtmlListBox final : public QScrollArea {
    Q_OBJECT
public:
    explicit HtmlListBox(QWidget* parent = nullptr);

    // Adds an item; a bullet item is shown indented, as a point of a list.
    QLabel* addItem(const QString& html, bool bullet = false);
    int count() const;
    // The item's label; nullptr outside 0 to count() - 1.
    QLabel* item(int index) const;

private:
    QWidget* items_;
    QVBoxLayout* column_;
};

} // namespace tidemark
