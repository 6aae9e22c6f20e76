/*
 * Builds and drives a progress sheet inside a PTSheet. One outer stack holds the title band, a
 * content stack (bar, message and a Cancel button in its gutter) and a row with the OK button. The
 * title, subtitle, message and progress setters post closures into a coalescer, one key per field,
 * so only the latest pending value for each field reaches the widgets. The other setters change
 * the widgets directly. The sheet is shown in one of three ways: runModal spins a modal loop while
 * the work runs on a high-priority global queue, beginSessionForWindow attaches it over a window's
 * sheets, or it shows on its own. endSession undoes whichever of the last two was used.
 */
#include "ui/sheets/PTProgressSheetWindow.h"

#include "ui/controls/PTAutoHeightTextField.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/PTMainWindow.h"
#include "ui/sheets/PTMainQueueCoalescer.h"
#include "ui/sheets/PTSheetStack.h"
#include "ui/sheets/PTSheetView.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/views/PTSheet.h"
#include "ui/views/PTStackView.h"

#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

// Set as the message at construction, so a caller that sets none still shows it.
const QString PTProgressSheetWindow::DefaultMessage =
    QStringLiteral("This process can take a long time and may cause Pictern to become unresponsive.");

namespace {
constexpr int SheetWidth = 440;
} // namespace

PTProgressSheetWindow::PTProgressSheetWindow(const QString& title, QObject* parent)
    : QObject(parent), updates_(PTMainQueueCoalescer::create()), sheet_(new PTSheet)
{
    sheet_->setAccessibleName(QStringLiteral("Progress"));
    auto* sheetView = new PTSheetView(sheet_);
    stackView_ = new PTStackView(sheetView);
    stackView_->setAccessibleName(QStringLiteral("Progress sheet"));
    stackView_->resize(SheetWidth, 10);
    sheetView->resize(SheetWidth, 10);

    // The title bar controller is parented to this object, so it lives exactly as long as the
    // sheet window object.
    titleBarController_ = new PTSheetViewTitleBarController(this);

    progressIndicator_ = new QProgressBar;
    progressIndicator_->setAccessibleName(QStringLiteral("Progress"));
    progressIndicator_->setTextVisible(false);
    progressIndicator_->resize(progressIndicator_->width(), 12);
    messageTextField_ = new PTAutoHeightTextField;
    messageTextField_->setAccessibleName(QStringLiteral("Message"));
    cancelControl_ = new PTSheetCloseButton(tr("Cancel"));
    cancelControl_->resize(cancelControl_->sizeHint());
    cancelControl_->hide();
    connect(cancelControl_, &QPushButton::clicked, this, &PTProgressSheetWindow::cancel);
    // Escape is the Cancel button, while there is one; on a sheet that stays up after its run, it closes it.
    sheet_->setCancelAction([this] {
        // In any other state, for example with the button hidden or disabled and no owner kept,
        // Escape does nothing.
        if (cancelControl_->isVisibleTo(sheet_) && cancelControl_->isEnabled())
            cancelControl_->click();
        else if (keptUntilClosed_)
            ok();
    });

    contentStackView_ = new PTStackView;
    contentStackView_->setSpacing(10);
    contentStackView_->setContentInsets(QMarginsF(20, 20, 20, 20));
    contentStackView_->setGutterInsets(QMarginsF(0, 0, 20, 0));
    contentStackView_->setGutterView(cancelControl_, PTStackLayout::MaxXGutter, PTStackLayout::Centre);
    contentStackView_->setViews({progressIndicator_, messageTextField_});

    buttonContainerView_ = new QWidget;
    buttonContainerView_->setAccessibleName(QStringLiteral("Buttons"));
    auto* buttons = new QHBoxLayout(buttonContainerView_);
    buttons->setContentsMargins(20, 10, 20, 14);
    buttons->addStretch();
    // A one-segment control in the confirmation style; Return clicks it.
    okControl_ = new PTSegmentedControl;
    okControl_->setSegmentCount(1);
    okControl_->setSublabeledFromMenus(true);
    okControl_->setConfirmationStyle(true);
    okControl_->setCustomHeight(24);
    okControl_->setMinWidth(70);
    okControl_->setObeyMinWidthForSingleSegment(true);
    okControl_->setAutoCalculatesFrame(true);
    okControl_->setKeyEquivalent(QStringLiteral("\r"));
    // Going through setButtonControlLabel keeps the stored label and the control's fixed size in
    // step from the start.
    setButtonControlLabel(tr("OK"));
    buttons->addWidget(okControl_);
    buttonContainerView_->resize(SheetWidth, buttons->sizeHint().height());
    buttonContainerView_->hide();
    connect(okControl_, &PTToolbarSegmentedControl::action, this, &PTProgressSheetWindow::ok);

    PTSheetStack::arrange(stackView_, {titleBarController_->view(), contentStackView_, buttonContainerView_});

    // The initial text goes through the same posted updates as later calls, so the getters report
    // it only once those updates are delivered.
    setTitle(title);
    setSubTitle(QString());
    setMessage(DefaultMessage);
    // Mode 1 leaves OK disabled until a caller switches to mode 0. applyProgress is called
    // directly so that the bar is indeterminate immediately.
    setUserInteractiveMode(1);
    applyProgress(0, 0);
}

PTProgressSheetWindow::~PTProgressSheetWindow()
{
    // Pending closures capture this, so the coalescer is closed before any widget goes away.
    updates_->close();
    // sheet_ is a QPointer and is null if the sheet was deleted elsewhere. Ending with code 0
    // detaches it from its host before deleting it, unlike endSession's code 1.
    if (sheet_) {
        pt::SheetHost::end(sheet_, 0);
        delete sheet_;
    }
}

void PTProgressSheetWindow::setTitle(const QString& title)
{
    // title_ changes only when the closure is delivered, so title() can lag behind the last call.
    // A newer title replaces one that is still pending under the same key.
    updates_->post(TitleKey, [this, title] {
        title_ = title;
        titleBarController_->setTitle(title);
    });
}

void PTProgressSheetWindow::setSubTitle(const QString& subTitle)
{
    updates_->post(SubTitleKey, [this, subTitle] {
        subTitle_ = subTitle;
        titleBarController_->setSubTitle(subTitle);
    });
}

void PTProgressSheetWindow::setMessage(const QString& message)
{
    updates_->post(MessageKey, [this, message] {
        message_ = message;
        messageTextField_->setText(message);
        // An empty message closes its gap in the stack.
        messageTextField_->setVisible(!message.isEmpty());
    });
}

void PTProgressSheetWindow::setProgress(qint64 value, qint64 maximum)
{
    // Value and maximum travel under one key, so the bar never mixes the value of one call with
    // the maximum of another.
    updates_->post(ProgressKey, [this, value, maximum] { applyProgress(value, maximum); });
}

void PTProgressSheetWindow::applyProgress(qint64 value, qint64 maximum)
{
    // Exactly 0 of 0 means indeterminate. Any other input is clamped: for example, (5, -3) becomes
    // maximum 0 and value 0, which is a range of 0 to 1 showing an empty bar.
    if (value == 0 && maximum == 0) {
        progressIndicator_->setRange(0, 0);
        return;
    }
    maximum = std::max<qint64>(maximum, 0);
    value = std::clamp<qint64>(value, 0, maximum);
    // The bar counts in int; large totals are scaled down together with their values.
    const qint64 scale = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    const int scaledMaximum = static_cast<int>(maximum / scale);
    // A zero maximum would turn the bar indeterminate; 0 of nothing is an empty bar.
    progressIndicator_->setRange(0, std::max(scaledMaximum, 1));
    progressIndicator_->setValue(static_cast<int>(value / scale));
}

void PTProgressSheetWindow::setFloatingMode(bool floating)
{
    floatingMode_ = floating;
    titleBarController_->setWantsRoundedCorners(floating);
    // Floating: a decorated window of its own whose title bar covers nothing of the content.
    const bool visible = sheet_->isVisible();
    Qt::WindowFlags flags = Qt::Dialog;
    if (floating)
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    else
        flags |= Qt::FramelessWindowHint;
    sheet_->setWindowFlags(flags);
    // Only the frameless form gets a translucent background; the decorated floating window is
    // opaque.
    sheet_->setAttribute(Qt::WA_TranslucentBackground, !floating);
    if (visible)
        sheet_->show();
    titleBarController_->adjustContentInsets(0);
}

void PTProgressSheetWindow::setUserInteractiveMode(int mode)
{
    userInteractiveMode_ = mode;
    // Only mode 0 enables OK; every other value disables it.
    okControl_->setEnabled(mode == 0);
}

void PTProgressSheetWindow::setAllowsCancellation(bool allows)
{
    allowsCancellation_ = allows;
    // With the button hidden, Escape falls through to the kept-until-closed branch or does
    // nothing.
    cancelControl_->setVisible(allows);
}

void PTProgressSheetWindow::cancel()
{
    // With no handler set, Cancel does nothing at all.
    if (cancelHandler_)
        cancelHandler_();
}

void PTProgressSheetWindow::setCancelHandler(std::function<void()> handler)
{
    cancelHandler_ = std::move(handler);
}

void PTProgressSheetWindow::setButtonControlLabel(const QString& label)
{
    buttonControlLabel_ = label;
    okControl_->setLabel(label, 0);
    // The fixed size follows each new label's size hint, so a longer label widens the control.
    okControl_->setFixedSize(okControl_->sizeHint());
}

void PTProgressSheetWindow::setAllowsButtonControls(bool allows)
{
    allowsButtonControls_ = allows;
    buttonContainerView_->setVisible(allows);
}

void PTProgressSheetWindow::setLetsQuitKeyThrough(bool lets)
{
    sheet_->setLetsQuitKeyThrough(lets);
}

void PTProgressSheetWindow::setAccessoryView(QWidget* view)
{
    // Setting the current view again is a no-op, which also keeps it from being deleted. The
    // previous view is deleted, because the sheet owns it; if it was already destroyed elsewhere,
    // the QPointer is null and this step is skipped.
    if (accessoryView_ == view)
        return;
    if (accessoryView_) {
        QWidget* previous = accessoryView_;
        stackView_->removeView(previous);
        delete previous;
    }
    accessoryView_ = view;
    if (view)
        stackView_->addView(view);
}

QWidget* PTProgressSheetWindow::window() const
{
    return sheet_;
}

int PTProgressSheetWindow::deliveredUpdates() const
{
    return updates_->deliveries();
}

int PTProgressSheetWindow::runModal(Work work)
{
    centre();
    // The completion may be called on the worker's thread, so the hide request is an atomic flag
    // shared with it and read only after the loop returns.
    auto hide = std::make_shared<std::atomic<bool>>(false);
    Completion completion = [hide](int code, bool hideSheet) {
        hide->store(hideSheet);
        pt::ModalRunner::stop(code);
    };
    // The modal run ends only through this completion or ok(); work that never calls the
    // completion leaves runModal waiting.
    pt::DispatchQueue::global(pt::QueuePriority::High).async([work = std::move(work), completion] {
        work(completion);
    });
    // The returned code is the one handed to ModalRunner::stop, by the completion or by ok() as 1.
    const int code = pt::ModalRunner::run(sheet_, Qt::ApplicationModal);
    if (hide->load())
        this->hide();
    return code;
}

void PTProgressSheetWindow::stayUntilClosed(std::shared_ptr<void> owner)
{
    // With no sheet or a hidden one there is nothing to keep, and the owner is not held.
    if (!sheet_ || sheet_->isHidden())
        return;
    // Qt keeps a visible modal window on its modal stack: it comes back as a window of its own.
    sheet_->hide();
    sheet_->setWindowModality(Qt::NonModal);
    sheet_->show();
    sheet_->raise();
    sheet_->activateWindow();
    // The owner stays held until ok() releases it, whether it is reached by the OK button or by
    // Escape.
    keptUntilClosed_ = std::move(owner);
}

void PTProgressSheetWindow::ok()
{
    // On this path no modal run is stopped; the sheet is only hidden and the owner released.
    if (keptUntilClosed_) {
        hide();
        // Let go on a later turn: the owner may hold the last share of this sheet, whose button is being clicked.
        QMetaObject::invokeMethod(qApp, [owner = std::exchange(keptUntilClosed_, nullptr)] {}, Qt::QueuedConnection);
        return;
    }
    // In the modal case the loop is stopped with code 1 before the window is hidden.
    pt::ModalRunner::stop(1);
    hide();
}

void PTProgressSheetWindow::centre()
{
    const QWidget* over = PTMainWindow();
    // The window centres over the main window's geometry, otherwise over the primary screen's
    // available area, otherwise over an empty rectangle near the origin.
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = over ? over->geometry() : (screen ? screen->availableGeometry() : QRect());
    sheet_->move(area.center() - QPoint(sheet_->width() / 2, sheet_->height() / 2));
}

void PTProgressSheetWindow::show()
{
    // The window is centred again on every show, so a moved main window is followed.
    centre();
    sheet_->show();
    sheet_->raise();
    sheet_->activateWindow();
}

void PTProgressSheetWindow::hide()
{
    sheet_->hide();
}

void PTProgressSheetWindow::beginSession()
{
    beginSessionForWindow(nullptr);
}

void PTProgressSheetWindow::beginSessionForWindow(QWidget* window)
{
    // A null window means the main window. If there is none either, the sheet shows alone and
    // shownAlone_ tells endSession to just hide it.
    if (!window)
        window = PTMainWindow();
    if (!window) {
        shownAlone_ = true;
        show();
        return;
    }
    // Work going on now: its progress shows at once, over a sheet that may be up (and may be waiting for it).
    pt::SheetHost::beginOnTop(window, sheet_);
}

void PTProgressSheetWindow::endSession()
{
    // The exchange clears shownAlone_, so the next session starts from the attached case.
    if (std::exchange(shownAlone_, false))
        hide();
    else
        pt::SheetHost::end(sheet_, 1);
}
