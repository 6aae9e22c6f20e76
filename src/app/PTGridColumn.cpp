#include "app/PTGridColumn.h"

#include "app/PTWindowBottomBar.h"
#include "browser/controller/PTGridViewController.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

PTGridColumn::PTGridColumn(QWidget* container, QWidget* parent)
    : QWidget(parent)
    , bottomBar_(new PTWindowBottomBar(this))
    , container_(container)
{
    setAccessibleName(QStringLiteral("Icons"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(container, 1);
    layout->addWidget(bottomBar_);
    bottomBar_->setFixedHeight(33);
    // A refill clears the grid and fills it before the event loop turns again: the next paint shows its items.
    refills_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTGridViewController::DidClearItemsDataNotification, nullptr, [this](const pt::Notification&) {
            filled_ = true;
            refills_ = {};
        });
    // Whichever view the controller shows paints first; watched until then.
    qApp->installEventFilter(this);
}

bool PTGridColumn::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && container_->isAncestorOf(widget)) {
        // Each announced once the paint under way has finished.
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, &PTGridColumn::firstPaint);
        }
        if (filled_ && !contentPainted_) {
            contentPainted_ = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, &PTGridColumn::contentPaint);
        }
    }
    return QWidget::eventFilter(watched, event);
}
