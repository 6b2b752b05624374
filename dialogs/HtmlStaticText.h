#pragma once

#include <QScrollArea>

class QLabel;

namespace tidemark {

// A white panel showing a short HTML text (paragraphs, alignment, line breaks, links) from its
// top; a text taller than the panel scrolls. Links go through LinkOpener.
class HtmlStaticText final : public QScrollArea {
    Q_OBJECT
public:
    explicit HtmlStaticText(QWidget* parent = nullptr);

    // Replaces the text and scrolls back to its top.
    void setHtml(const QString& html);
    QString html() const;
    QLabel* textLabel() const { return label_; }

private:
    QLabel* label_;
};

} // namespace tidemark
