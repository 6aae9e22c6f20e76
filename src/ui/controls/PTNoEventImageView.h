#pragma once

#include <QLabel>

// An image by which the window is dragged.
class PTNoEventImageView : public QLabel {
    Q_OBJECT
public:
    explicit PTNoEventImageView(QWidget* parent = nullptr);
};
