/*
 * A frameless line edit that keeps a PTSheetFieldLook and paints it under the text. The look's
 * text rect is mirrored into the line edit's text margins, and this is redone on resize and on
 * padding changes. The appearance observer member is given updateAppearance as its callback.
 */
#include "ui/controls/PTSheetTextField.h"

#include "ui/theme/PTStyles.h"

#include <QPainter>

PTSheetTextField::PTSheetTextField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(PTStyles::systemFont(12));
    updateAppearance();
    updateTextMargins();
}

void PTSheetTextField::updateAppearance()
{
    QPalette colours = palette();
    look_.updateAppearance(colours);
    setPalette(colours);
    update();
}

void PTSheetTextField::updateTextMargins()
{
    const QRectF bounds(rect());
    const QRectF text = look_.drawingRectForBounds(bounds);
    // The left margin is the text rect's x, and the right margin is what lies past its right edge.
    // With width 100 and padding 7, these are 5 and 2.
    setTextMargins(int(text.left()), 0, int(bounds.right() - text.right()), 0);
}

void PTSheetTextField::setBorderRadius(qreal radius)
{
    look_.setBorderRadius(radius);
    update();
}

void PTSheetTextField::setStrokeColor(const QColor& color)
{
    look_.strokeColor = color;
    update();
}

void PTSheetTextField::setLabelPadding(qreal padding)
{
    look_.labelPadding = padding;
    updateTextMargins();
    update();
}

void PTSheetTextField::setProblem(const QString& problem)
{
    // When the mark and the text already match, nothing is reset and no repaint is queued.
    if (look_.marked == !problem.isEmpty() && accessibleDescription() == problem)
        return;
    look_.marked = !problem.isEmpty();
    setToolTip(problem);
    setAccessibleDescription(problem);
    update();
}

void PTSheetTextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateTextMargins();
}

void PTSheetTextField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        look_.draw(painter, QRectF(rect()), hasFocus(), isEnabled());
    }
    QLineEdit::paintEvent(event);
}
