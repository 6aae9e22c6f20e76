/*
 * Builds a line edit with a magnifier tool button on the left that pops up the search menu and a
 * badge on the right whose close mark clears the field. relayout places the button and sets text
 * margins so typed text stays clear of both; it runs at construction, on every resize and whenever
 * the badge title changes. A left press on the close mark highlights the badge and keeps the mouse
 * from the line edit until release, and a release still over the mark clears the text. Escape
 * emits cancelOperation instead of reaching the line edit.
 */
#include "browser/views/PTToolbarSearchField.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int BadgeHeight = 16;
constexpr int BadgeInset = 4;
constexpr int ScopeButtonWidth = 22;

// The scope button's magnifier, drawn in the text colour.
QIcon magnifierIcon(const QColor& color)
{
    // Drawn at 32×32 and scaled down to the button's 12×12 icon size.
    QPixmap pixmap(QSize(32, 32));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(5, 5, 15, 15));
    painter.drawLine(QPointF(18, 18), QPointF(26, 26));
    return QIcon(pixmap);
}

} // namespace

PTToolbarSearchField::PTToolbarSearchField(QWidget* parent)
    : QLineEdit(parent)
    , scopeButton_(new QToolButton(this))
{
    setObjectName(QStringLiteral("toolbarSearchField"));
    setAccessibleName(tr("Search"));
    setMouseTracking(true);
    scopeButton_->setObjectName(QStringLiteral("searchScopeButton"));
    scopeButton_->setAccessibleName(tr("Search scope"));
    scopeButton_->setAutoRaise(true);
    scopeButton_->setPopupMode(QToolButton::InstantPopup);
    scopeButton_->setFocusPolicy(Qt::NoFocus);
    scopeButton_->setCursor(Qt::ArrowCursor);
    scopeButton_->setIconSize(QSize(12, 12));
    // The style sheet removes the border and the menu arrow, leaving only the magnifier.
    scopeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; } "
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    scopeButton_->setIcon(magnifierIcon(palette().color(QPalette::PlaceholderText)));
    relayout();
}

void PTToolbarSearchField::setBadgeTitle(const QString& title)
{
    if (title == badge_.title())
        return;
    badge_.setTitle(title);
    relayout();
}

QRect PTToolbarSearchField::cancelButtonRect() const
{
    const int width = int(badge_.proposedSize().width());
    // Right-aligned with a 4-pixel inset and centred vertically: in a 200×22 field with a 40-wide
    // badge, it spans x 156 to 195 and y 3 to 18.
    return QRect(rect().right() + 1 - width - BadgeInset, (height() - BadgeHeight) / 2, width, BadgeHeight);
}

void PTToolbarSearchField::setSearchMenuTemplate(QMenu* menu)
{
    menu_ = menu;
    scopeButton_->setMenu(menu);
}

void PTToolbarSearchField::relayout()
{
    scopeButton_->setGeometry(2, 0, ScopeButtonWidth, height());
    // The left margin clears the scope button; the right margin clears the badge plus its inset.
    setTextMargins(ScopeButtonWidth, 0, cancelButtonRect().width() + BadgeInset, 0);
    update();
}

bool PTToolbarSearchField::overCloseMark(const QPoint& position) const
{
    const QRect badge = cancelButtonRect();
    // Only the rightmost closePadding pixels of the badge count as the mark, and nothing counts
    // while the badge has no title.
    return !badge_.title().isEmpty() && badge.contains(position)
        && position.x() >= badge.right() + 1 - int(badge_.closePadding());
}

void PTToolbarSearchField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    // The badge is painted over the line edit's own drawing, in the space the right text margin
    // leaves free.
    badge_.draw(painter, cancelButtonRect());
}

void PTToolbarSearchField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    relayout();
}

void PTToolbarSearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit cancelOperation();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PTToolbarSearchField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && overCloseMark(event->position().toPoint())) {
        // The press is kept from the line edit, so it neither moves the text cursor nor starts a
        // selection.
        badge_.setHighlighted(true);
        update();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void PTToolbarSearchField::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(overCloseMark(event->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
    // While the badge is highlighted the drag belongs to it, so the line edit does not extend a
    // selection; the cursor shape is still updated.
    if (badge_.isHighlighted()) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void PTToolbarSearchField::mouseReleaseEvent(QMouseEvent* event)
{
    if (!badge_.isHighlighted()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // The highlight ends on release wherever the pointer is, so moving off the mark before
    // releasing cancels the clear.
    badge_.setHighlighted(false);
    update();
    event->accept();
    // Clearing the text ends the search as typing it away would.
    if (overCloseMark(event->position().toPoint()))
        clear();
}

void PTToolbarSearchField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // On a palette change the magnifier is redrawn in the new placeholder colour.
    if (event->type() == QEvent::PaletteChange)
        scopeButton_->setIcon(magnifierIcon(palette().color(QPalette::PlaceholderText)));
}
