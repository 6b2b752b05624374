/*
 * Wraps a word-wrapping rich-text QLabel in a scroll area that only scrolls vertically, styled
 * with the shared text panel palette and margin. Link clicks on the label go through routeLinks
 * rather than Qt's own handling.
 */
#include "dialogs/HtmlStaticText.h"

#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"

#include <QLabel>
#include <QScrollBar>

namespace tidemark {

HtmlStaticText::HtmlStaticText(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
    setPalette(look::textPanelPalette());
    setBackgroundRole(QPalette::Base);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The label is kept as wide as the viewport, so word wrap breaks lines at the panel's width
    // and no horizontal scrolling is ever needed.
    setWidgetResizable(true);

    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setMargin(look::kTextPanelMargin);
    label_->setFocusPolicy(Qt::NoFocus);
    routeLinks(label_);
    setWidget(label_);
}

void HtmlStaticText::setHtml(const QString& html) {
    label_->setText(html);
    verticalScrollBar()->setValue(0);
}

QString HtmlStaticText::html() const {
    return label_->text();
}

} // namespace tidemark
