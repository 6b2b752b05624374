/*
 * A scroll area whose content is a column of fixed-height rich-text labels, with a trailing
 * stretch that keeps them at the top. addItem inserts each label before that stretch, and count
 * and item skip it.
 */
#include "dialogs/HtmlListBox.h"

#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tidemark {
namespace {

constexpr int kItemIndent = 4;
constexpr int kBulletIndent = 14;

} // namespace

HtmlListBox::HtmlListBox(QWidget* parent)
    : QScrollArea(parent), items_(new QWidget), column_(new QVBoxLayout(items_)) {
    setPalette(look::textPanelPalette());
    setBackgroundRole(QPalette::Base);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The stretch is always the column's last item, which is why count() subtracts one.
    column_->addStretch();
    setWidget(items_);
}

QLabel* HtmlListBox::addItem(const QString& html, bool bullet) {
    // The bullet is HTML entities, so it only renders because the text format is set to rich text.
    auto* label = new QLabel(bullet ? QStringLiteral("&bull;&nbsp;") + html : html);
    label->setTextFormat(Qt::RichText);
    label->setFixedHeight(look::kListItemHeight);
    label->setIndent(bullet ? kBulletIndent : kItemIndent);
    label->setFocusPolicy(Qt::NoFocus);
    routeLinks(label);
    // Inserting at count() places the label just before the stretch.
    column_->insertWidget(count(), label);
    return label;
}

int HtmlListBox::count() const {
    return column_->count() - 1;
}

QLabel* HtmlListBox::item(int index) const {
    // An index out of range, including a negative one, gives null rather than the stretch item.
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<QLabel*>(column_->itemAt(index)->widget());
}

} // namespace tidemark
