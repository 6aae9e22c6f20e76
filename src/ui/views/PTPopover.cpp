/*
 * Positions and paints a frameless popup beside an anchor rectangle. showRelativeTo() sizes the
 * popover to its content and records the anchor in global coordinates, the edge and the screen's
 * available area. place() then moves it by the static placement() rule before it shows. While
 * anchored_ is set, each resize re-runs place() from the stored values; hiding clears the flag and
 * emits closed(). The translucent frame draws its own rounded body.
 */
#include "ui/views/PTPopover.h"

#include "ui/theme/PTStyles.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PTPopover::PTPopover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAccessibleName(QStringLiteral("Popover"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The 1-pixel margins keep the content inside the border that paintEvent() draws along the
    // edge.
    layout->setContentsMargins(1, 1, 1, 1);
}

void PTPopover::setContentWidget(QWidget* content)
{
    if (content == content_)
        return;
    // The previous content is deleted here; null leaves the popover empty.
    delete content_;
    content_ = content;
    if (content)
        layout()->addWidget(content);
    adjustSize();
}

void PTPopover::showRelativeTo(const QRect& rect, QWidget* view, Qt::Edge edge)
{
    // Sized to the content first, so placement() centres by the size the popover shows at.
    adjustSize();
    anchor_ = QRect(view->mapToGlobal(rect.topLeft()), rect.size());
    edge_ = edge;
    const QScreen* screen = view->screen();
    // Without a screen the area is invalid and placement() does no clamping.
    area_ = screen ? screen->availableGeometry() : QRect();
    anchored_ = true;
    place();
    show();
}

void PTPopover::place()
{
    move(placement(anchor_, size(), edge_, area_));
}

QPoint PTPopover::placement(const QRect& anchor, const QSize& size, Qt::Edge edge, const QRect& screen)
{
    // QRect::center() rounds down by a pixel on even sizes.
    const int centreX = anchor.x() + anchor.width() / 2;
    const int centreY = anchor.y() + anchor.height() / 2;
    QPoint at;
    // Centres across the anchor and sits just outside the chosen edge: an anchor at (100, 50) of
    // 40×20 with a 200×100 popover at the bottom edge gives x 120 - 100 = 20 and y 69 + 1 = 70, as
    // QRect::bottom() is the last row inside.
    switch (edge) {
    case Qt::TopEdge:
        at = QPoint(centreX - size.width() / 2, anchor.top() - size.height());
        break;
    case Qt::BottomEdge:
        at = QPoint(centreX - size.width() / 2, anchor.bottom() + 1);
        break;
    case Qt::LeftEdge:
        at = QPoint(anchor.left() - size.width(), centreY - size.height() / 2);
        break;
    case Qt::RightEdge:
        at = QPoint(anchor.right() + 1, centreY - size.height() / 2);
        break;
    }
    if (screen.isValid()) {
        // When the popover is wider than the area, max() makes both bounds the left edge, so it
        // starts there and overflows to the right. For an area from x 0 to 1919 and width 200, x
        // 1800 becomes 1920 - 200 = 1720.
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

void PTPopover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    Q_EMIT shown();
}

void PTPopover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Content that lays itself out after showing grows the popover from its top left corner, off the screen's
    // edge; it is placed again by the same rule.
    if (anchored_)
        place();
}

void PTPopover::hideEvent(QHideEvent* event)
{
    // Cleared before closed() is emitted, so later resizes no longer move the popover until the
    // next showRelativeTo().
    anchored_ = false;
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void PTPopover::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 38));
    painter.setBrush(PTStyles::sidebarBackgroundColor());
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels inside the widget;
    // the translucent background leaves the area outside the rounded corners clear.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
