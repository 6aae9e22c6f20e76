/*
 * Implements a foldable section for sheets: a header row with a bold title and an arrow toggle
 * sits above a contents stack, and both are placed in an outer stack view. The folded state is
 * read from defaults at construction, under a key made from the format and the identifier. toggle,
 * expand and collapse all end in apply, which sets the widgets and stores the state, except during
 * reloadFromDefaults.
 */
#include "ui/sheets/PTSheetSegmentController.h"

#include "platform/runtime/Defaults.h"
#include "ui/views/PTStackView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

// With autoExpand true the section starts unfolded, unless defaults already hold a stored state.
PTSheetSegmentController::PTSheetSegmentController(const QString& identifier, bool autoExpand, QObject* parent)
    : PTSheetSegmentController(identifier, DefaultsKeyFormat, new PTStackView, autoExpand, parent)
{
    // The whole header folds and unfolds, its title included: the arrow alone is a small target. Sections made
    // through the other constructor fold by a gesture of their own, which a click here would undo.
    headerView_->installEventFilter(this);
}

PTSheetSegmentController::PTSheetSegmentController(const QString& identifier, const QString& keyFormat,
                                                   PTStackView* view, bool autoExpand, QObject* parent)
    : QObject(parent), identifier_(identifier), keyFormat_(keyFormat), collapsed_(!autoExpand)
{
    view_ = view;
    view_->setAccessibleName(identifier);
    view->setSpacing(5);

    headerView_ = new QWidget;
    headerView_->setAccessibleName(QStringLiteral("Section header"));
    auto* header = new QHBoxLayout(headerView_);
    header->setContentsMargins(20, 6, 20, 0);
    titleField_ = new QLabel;
    titleField_->setAccessibleName(QStringLiteral("Section title"));
    QFont font = titleField_->font();
    font.setPixelSize(11);
    font.setBold(true);
    titleField_->setFont(font);
    toggleButton_ = new QToolButton;
    toggleButton_->setAccessibleName(QStringLiteral("Show or hide the section"));
    toggleButton_->setCheckable(true);
    toggleButton_->setAutoRaise(true);
    connect(toggleButton_, &QToolButton::clicked, this, [this] { toggle(); });
    header->addWidget(titleField_);
    header->addStretch();
    header->addWidget(toggleButton_);
    headerView_->resize(headerView_->sizeHint());

    stackView_ = new PTStackView;
    stackView_->setAccessibleName(QStringLiteral("Section contents"));
    // The outer view holds only the header and the contents; callers fill stackView_.
    view->setViews({headerView_, stackView_});
    // Applies the starting state to the widgets without writing it back to defaults.
    reloadFromDefaults();
}

PTSheetSegmentController::~PTSheetSegmentController()
{
    // A section not handed to a sheet is still ours.
    if (view_ && !view_->parent())
        delete view_;
}

bool PTSheetSegmentController::eventFilter(QObject* watched, QEvent* event)
{
    // The title and the header's empty room take no clicks of their own, so they reach the header; the toggle
    // button answers its clicks itself.
    if (watched == headerView_ && event->type() == QEvent::MouseButtonPress) {
        // Only a left press is consumed and remembered; other buttons pass through unhandled.
        headerPressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return headerPressed_;
    }
    // A release acts only after a consumed left press. Releasing outside the header just ends the
    // press without toggling, so dragging away cancels the click.
    if (watched == headerView_ && event->type() == QEvent::MouseButtonRelease && headerPressed_) {
        headerPressed_ = false;
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton && headerView_->rect().contains(release->position().toPoint()))
            toggle();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString PTSheetSegmentController::title() const
{
    return titleField_->text();
}

void PTSheetSegmentController::setTitle(const QString& title)
{
    titleField_->setText(title);
}

void PTSheetSegmentController::setCollapsible(bool collapsible)
{
    collapsible_ = collapsible;
    headerView_->setVisible(collapsible);
}

QString PTSheetSegmentController::defaultsKey() const
{
    // QString::arg fills the lowest-numbered placeholder, so the format must contain one, such as
    // %1, for the identifier to appear.
    return keyFormat_.arg(identifier_);
}

void PTSheetSegmentController::toggle()
{
    // A section that is not collapsible ignores the toggle and header clicks, but expand and
    // collapse still act when called directly.
    if (!collapsible_)
        return;
    if (collapsed_)
        expand();
    else
        collapse();
}

void PTSheetSegmentController::expand()
{
    apply(false);
}

void PTSheetSegmentController::collapse()
{
    apply(true);
}

void PTSheetSegmentController::reloadFromDefaults()
{
    // A valid stored value shows that a state was saved before; only then is it read, so a section
    // with no stored value keeps its autoExpand default.
    const QVariant stored = pt::Defaults::standard().objectForKey(defaultsKey());
    if (stored.isValid())
        collapsed_ = pt::Defaults::standard().boolForKey(defaultsKey());
    // The flag keeps this apply from writing the loaded value, or the unstored default, back to
    // defaults.
    ignorePropagation_ = true;
    apply(collapsed_);
    ignorePropagation_ = false;
}

void PTSheetSegmentController::apply(bool collapsed)
{
    collapsed_ = collapsed;
    stackView_->setVisible(!collapsed);
    // Checked means unfolded; the arrow points right when folded and down when open.
    toggleButton_->setChecked(!collapsed);
    toggleButton_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    if (!ignorePropagation_)
        pt::Defaults::standard().set(defaultsKey(), collapsed);
}
