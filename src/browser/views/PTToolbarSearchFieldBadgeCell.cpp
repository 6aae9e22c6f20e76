/*
 * Measures and paints the search field's count badge: a pill with the title on the left and a
 * tinted stop mark in a close part on the right. setTitle caches the measured size that
 * proposedSize and draw read. Titles made only of digits are summed from per-digit advances taken
 * in the constructor. Colours follow the theme at each call.
 */
#include "browser/views/PTToolbarSearchFieldBadgeCell.h"

#include "foundation/ColorPrivate.h"
#include "foundation/DifferentStuff.h"
#include "foundation/MCAdditions.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace {

// Fill of the light appearance; the dark one uses the default blue instead.
constexpr int LightFillHEX = 0xE3E9F4;

// The stop mark of the close part: an upright cross, black, tinted when drawn.
const QImage& stopMark()
{
    // Built once, on first use. The five-pixel strokes end 7 pixels in from each edge, so their
    // round caps stay inside the 32-pixel canvas. It is drawn in black, since draw tints it.
    static const QImage mark = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(7, 7), QPointF(25, 25));
        painter.drawLine(QPointF(25, 7), QPointF(7, 25));
        return image;
    }();
    return mark;
}

bool isDark()
{
    return PTThemeIsAppearance(PTAppearanceDark);
}

QFont badgeFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

} // namespace

// metrics_ is declared after font_, so it is built from the bold 11-pixel font already in place.
PTToolbarSearchFieldBadgeCell::PTToolbarSearchFieldBadgeCell() : font_(badgeFont()), metrics_(font_)
{
    for (int digit = 0; digit < 10; ++digit)
        digitAdvances_[size_t(digit)] = metrics_.horizontalAdvance(QChar(u'0' + digit));
    lineHeight_ = metrics_.size(Qt::TextSingleLine, QStringLiteral("0")).height();
}

// With advances of, say, 7 for both, "42" gives 14 wide and lineHeight_ tall; "1,024" meets the
// comma and is measured whole by the font metrics instead.
QSizeF PTToolbarSearchFieldBadgeCell::measure(const QString& title) const
{
    qreal width = 0;
    for (QChar c : title) {
        if (c < u'0' || c > u'9')
            return metrics_.size(Qt::TextSingleLine, title);
        width += digitAdvances_[size_t(c.unicode() - u'0')];
    }
    return {width, lineHeight_};
}

QColor PTToolbarSearchFieldBadgeCell::fillColor() const
{
    return isDark() ? PTColorFromHEX(PTStyles::defaultBlueHEX(), 1) : PTColorFromHEX(LightFillHEX, 1);
}

QColor PTToolbarSearchFieldBadgeCell::titleColor() const
{
    return isDark() ? QColor(Qt::white) : PTStyles::defaultBlue();
}

void PTToolbarSearchFieldBadgeCell::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    // An empty title stores an invalid size, which proposedSize and draw never read since both
    // test for an empty title first.
    titleSize_ = title.isEmpty() ? QSizeF() : measure(title_);
}

QSizeF PTToolbarSearchFieldBadgeCell::proposedSize() const
{
    if (title_.isEmpty())
        return {closePadding_ + 8, 0};
    const QSizeF size = titleSize_;
    // With a 14-wide title and the default padding of 8 this gives 14 + 16 + 18 = 48.
    return {std::round(size.width() + 2 * padding_ + 18), std::round(size.height())};
}

void PTToolbarSearchFieldBadgeCell::draw(QPainter& painter, const QRectF& frame) const
{
    if (title_.isEmpty())
        return;
    const QColor fill = fillColor();
    const qreal half = frame.height() * 0.5;
    const qreal radius = std::round(half);
    // The state is restored at the end, so the hints, pen and font set here do not reach the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The body ends closePadding_ + 1 before the right edge and the close part starts
    // closePadding_ before it: with a 48-wide frame and defaults, body 0 to 27, close 28 to 48.
    const QRectF body(frame.x(), frame.y(), frame.width() - (closePadding_ + 1), frame.height());
    painter.fillPath(MCAdditions::bezierPathWithRoundRect(body, radius, 0, radius, 0), fill);

    const qreal closeX = frame.x() + frame.width() - closePadding_;
    const QRectF close(closeX, frame.y(), closePadding_, frame.height());
    painter.fillPath(MCAdditions::bezierPathWithRoundRect(close, 0, radius, 0, radius),
                     highlighted_ ? PTColorFromHEX(PressedCloseHEX, 1) : fill);

    painter.setFont(font_);
    painter.setPen(titleColor());
    const qreal titleHeight = titleSize_.height();
    painter.drawText(QRectF(frame.x() + padding_, frame.y() + half - titleHeight * 0.5, body.width(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);

    // The mark is fitted into the close part shifted one point left, capped at 8 by 8 points and
    // centred on whole points.
    differentStuff::drawProportionallyInRect(painter,
                                             differentStuff::tintWithColor(stopMark(), PTStyles::toolbarIconTemplateColor()),
                                             QRectF(closeX - 1, frame.y(), closePadding_, frame.height()), QSizeF(8, 8));
    painter.restore();
}
