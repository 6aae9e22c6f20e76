/*
 * A label that creates a PTWindowMoveDrag bound to itself on construction.
 */
#include "ui/controls/PTNoEventImageView.h"

#include "ui/views/PTWindowMoveDrag.h"

PTNoEventImageView::PTNoEventImageView(QWidget* parent) : QLabel(parent)
{
    new PTWindowMoveDrag(this);
}
