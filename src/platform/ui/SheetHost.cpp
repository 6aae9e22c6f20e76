#include "platform/ui/SheetHost.h"

#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace pt {

namespace {

// Keeps a sheet under its parent while the parent moves or resizes, and detaches it when either goes away.
class Attachment;

// A sheet asked for while an alert awaited its answer, or its window showed one, in the order asked. One asked for
// on top (work going on now) comes first, and on the deepest sheet.
struct WaitingSheet {
    QPointer<QWidget> sheet;
    SheetHost::Completion completion;
    bool onTop = false;
};

QHash<const QWidget*, QPointer<QWidget>>& sheetsByWindow()
{
    static QHash<const QWidget*, QPointer<QWidget>> sheets;
    return sheets;
}

QHash<const QWidget*, Attachment*>& attachmentsBySheet()
{
    static QHash<const QWidget*, Attachment*> attachments;
    return attachments;
}

QHash<const QWidget*, std::deque<WaitingSheet>>& waitingByWindow()
{
    static QHash<const QWidget*, std::deque<WaitingSheet>> waiting;
    return waiting;
}

// The widget of each window that had the keys when its first sheet came up.
QHash<const QWidget*, QPointer<QWidget>>& keysByWindow()
{
    static QHash<const QWidget*, QPointer<QWidget>> keys;
    return keys;
}

void presentNextWaiting(QWidget* window);
void showAgain(QWidget* sheet, bool withKeys);

class Attachment : public QObject {
public:
    Attachment(QWidget* parent, QWidget* sheet, SheetHost::Completion completion)
        : QObject(sheet), parent_(parent), sheet_(sheet), completion_(std::move(completion))
    {
        parent->installEventFilter(this);
        attachmentsBySheet().insert(sheet, this);
        sheetsByWindow().insert(parent, sheet);
        // A sheet on a sheet takes its place: the one beneath steps out of sight, with all it holds, until the
        // sheet on it ends (begin() hides it once the new sheet has the keys).
        coversSheet_ = attachmentsBySheet().contains(parent);
    }
    ~Attachment() override
    {
        attachmentsBySheet().remove(sheetKey_);
        if (parent_) {
            parent_->removeEventFilter(this);
            if (sheetsByWindow().value(parent_) == sheetKey_)
                sheetsByWindow().remove(parent_);
            if (coversSheet_ && attachmentsBySheet().contains(parent_))
                parent_->show();
            // The window's turn passes to the sheet that waited longest, once this one has fully gone.
            if (!attachmentsBySheet().contains(parent_) && waitingByWindow().contains(parent_))
                QMetaObject::invokeMethod(
                    qApp, [window = QPointer<QWidget>(parent_)] { presentNextWaiting(window); }, Qt::QueuedConnection);
        }
    }

    QWidget* parentWindow() const { return parent_; }
    bool coversSheet() const { return coversSheet_; }
    // Leaves the sheet beneath out of sight when this one goes; answers whether it covered one.
    bool takeCover() { return std::exchange(coversSheet_, false); }
    SheetHost::Completion takeCompletion() { return std::exchange(completion_, {}); }

    // Attaches the sheet to what the sheet it sat on was attached to, in that one's place.
    void moveDownOnto(Attachment& beneath)
    {
        QWidget* parent = beneath.parent_;
        parent_->removeEventFilter(this);
        sheetsByWindow().remove(parent_);
        parent->installEventFilter(this);
        parent_ = parent;
        coversSheet_ = std::exchange(beneath.coversSheet_, false);
        sheetsByWindow().insert(parent, sheet_.data());
        const bool visible = sheet_->isVisible();
        // Taken out of sight for the move: it had the keys, and has them again.
        const bool hadKeys = QApplication::activeWindow() == sheet_;
        sheet_->setParent(parent, sheet_->windowFlags());
        SheetHost::place(parent, sheet_);
        if (visible)
            showAgain(sheet_, hadKeys);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent_ && sheet_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            SheetHost::place(parent_, sheet_);
        return false;
    }

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> sheet_;
    const QWidget* sheetKey_ = sheet_.data();
    SheetHost::Completion completion_;
    bool coversSheet_ = false;
};

Attachment* attachmentOf(const QWidget* sheet)
{
    return attachmentsBySheet().value(sheet);
}

// Shows an attached sheet again that was out of sight. A modal window shown blocks every window shown before it:
// while an alert awaits its answer, the sheet comes back once it has been answered, or the two would block each
// other and the window take nothing.
void showAgain(QWidget* sheet, bool withKeys)
{
    if (ModalRunner::isRunning()) {
        ModalRunner::whenIdle([sheet = QPointer<QWidget>(sheet), withKeys] {
            if (sheet && attachmentOf(sheet) && !SheetHost::attachedSheet(sheet))
                showAgain(sheet, withKeys);
        });
        return;
    }
    sheet->show();
    sheet->raise();
    if (withKeys)
        sheet->activateWindow();
}

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Whether the keys are with the window, or on their way between windows of this application: a sheet that ended a
// moment ago handed them on, and the desktop has not said where they arrived yet.
bool hasKeys(const QWidget* window)
{
    const QWidget* active = QApplication::activeWindow();
    return active == window ||
           (QGuiApplication::applicationState() == Qt::ApplicationActive && (!active || active->isHidden()));
}

// Hands the keys from the window to the one that takes its place. Asked while the window still has them: desktops
// that keep other applications from taking the keys let them pass between windows of one application, but once
// the window has gone they give them to whatever had them before, often another application.
void handKeys(QWidget* from, QWidget* to)
{
    if (to && hasKeys(from))
        to->activateWindow();
}

bool canTakeKeys(const QWidget* widget, const QWidget* window)
{
    return widget && widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           widget->focusPolicy() != Qt::NoFocus;
}

// The window's last sheet has ended: the widget that had the keys before its first sheet has them again, else the
// first that can take them. Set while the desktop may still be moving the keys, it gets them when they arrive.
void returnKeys(QWidget* window)
{
    QWidget* widget = keysByWindow().take(window).data();
    if (!canTakeKeys(widget, window))
        widget = window->focusWidget();
    for (QWidget* next = window->nextInFocusChain(); !canTakeKeys(widget, window) && next != window;
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            widget = next;
    }
    if (canTakeKeys(widget, window))
        widget->setFocus(Qt::ActiveWindowFocusReason);
}

// Shows the sheet again that a sheet on it covered, if it is still attached and nothing covers it now. Not while
// the sheet on it ends: a sheet that ends right after it would flash up and take the keys as it goes.
void uncover(QWidget* sheet, QWidget* window)
{
    if (!sheet || !attachmentOf(sheet) || SheetHost::attachedSheet(sheet) || !sheet->isHidden())
        return;
    if (ModalRunner::isRunning()) {
        showAgain(sheet, true);
        return;
    }
    sheet->show();
    sheet->raise();
    handKeys(window, sheet);
}

// The window at the bottom of the sheets on it.
QWidget* rootWindow(QWidget* widget)
{
    while (QWidget* parent = SheetHost::parentOfSheet(widget))
        widget = parent;
    return widget;
}

// Whether a modal run other than the window's own is up: an alert awaiting its answer, or another modal window.
// The two would block each other, so the window's sheets wait for it; on the window that runs modally itself (the
// welcome window setting up a library) they show at once, or they would wait for their own window to close.
bool anotherRunIsUp(QWidget* window)
{
    QWidget* running = ModalRunner::innermostWindow();
    return ModalRunner::isRunning() && (!running || !window || rootWindow(running) != rootWindow(window));
}

// The window is going: the sheets on it (the one on top first) and those waiting their turn (in the order asked)
// end as cancelled, and nothing stays filed under its address, which a later window may take.
void cancelSheetsOf(const QWidget* window)
{
    std::vector<SheetHost::Completion> completions;
    std::vector<QWidget*> shown;
    for (QWidget* sheet = SheetHost::attachedSheet(window); sheet; sheet = SheetHost::attachedSheet(sheet))
        shown.push_back(sheet);
    std::deque<WaitingSheet> waiting = waitingByWindow().take(window);
    for (auto sheet = shown.rbegin(); sheet != shown.rend(); ++sheet) {
        Attachment* attachment = attachmentOf(*sheet);
        // The sheet beneath goes too: it never comes back.
        attachment->takeCover();
        completions.push_back(attachment->takeCompletion());
        delete attachment;
        (*sheet)->hide();
    }
    for (WaitingSheet& next : waiting)
        completions.push_back(std::move(next.completion));
    keysByWindow().remove(window);
    for (const SheetHost::Completion& completion : completions) {
        if (completion)
            completion(0);
    }
}

// Cancels the window's sheets when it goes. Told before its children go, the sheets on it among them.
void watch(QWidget* window)
{
    static const char* const Watched = "pt.sheetHost.watched";
    if (window->property(Watched).toBool())
        return;
    window->setProperty(Watched, true);
    QObject::connect(window, &QObject::destroyed, qApp, [window] { cancelSheetsOf(window); });
}

void attach(QWidget* parent, QWidget* sheet, SheetHost::Completion completion)
{
    // A window has one sheet: a further one goes on the deepest sheet already there.
    QWidget* window = parent->window();
    while (QWidget* attached = SheetHost::attachedSheet(window))
        window = attached;
    if (!attachmentOf(window))
        keysByWindow().insert(window, window->focusWidget());
    watch(window);
    // Transient for the parent: stays above it and goes with it.
    sheet->setParent(window, sheet->windowFlags() | Qt::Window);
    sheet->setWindowModality(Qt::WindowModal);
    const Attachment* attachment = new Attachment(window, sheet, std::move(completion));
    sheet->adjustSize();
    SheetHost::place(window, sheet);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    if (attachment->coversSheet())
        window->hide();
}

void presentNextWaiting(QWidget* window)
{
    if (!window)
        return;
    // An alert awaiting its answer keeps the keys: the sheets come once it has gone.
    if (anotherRunIsUp(window)) {
        ModalRunner::whenIdle([window = QPointer<QWidget>(window)] { presentNextWaiting(window); });
        return;
    }
    auto found = waitingByWindow().find(window);
    while (found != waitingByWindow().end() && !found->empty()) {
        if (!found->front().onTop && SheetHost::attachedSheet(window))
            return;
        WaitingSheet next = std::move(found->front());
        found->pop_front();
        if (found->empty())
            waitingByWindow().erase(found);
        if (next.sheet) {
            attach(window, next.sheet, std::move(next.completion));
            if (!next.onTop)
                return;
        }
        found = waitingByWindow().find(window);
    }
}

// Keeps the sheet waiting until the alert up has been answered.
void waitForAlert(QWidget* window, QWidget* sheet, SheetHost::Completion completion, bool onTop)
{
    std::deque<WaitingSheet>& waiting = waitingByWindow()[window];
    const auto place = onTop ? std::find_if(waiting.begin(), waiting.end(),
                                            [](const WaitingSheet& next) { return !next.onTop; })
                             : waiting.end();
    waiting.insert(place, {sheet, std::move(completion), onTop});
    presentNextWaiting(window);
}

// Takes the sheet from its turn; its completion, or nothing when it was not waiting.
std::optional<SheetHost::Completion> takeWaiting(const QWidget* sheet)
{
    for (auto it = waitingByWindow().begin(); it != waitingByWindow().end(); ++it) {
        const auto found = std::find_if(it->begin(), it->end(),
                                        [sheet](const WaitingSheet& waiting) { return waiting.sheet == sheet; });
        if (found == it->end())
            continue;
        SheetHost::Completion completion = std::move(found->completion);
        it->erase(found);
        if (it->empty())
            waitingByWindow().erase(it);
        return completion;
    }
    return std::nullopt;
}

} // namespace

void SheetHost::begin(QWidget* parent, QWidget* sheet, Completion completion)
{
    Q_ASSERT(parent && sheet);
    end(sheet, 0);
    QWidget* window = parent->window();
    if (anotherRunIsUp(window)) {
        // Asked for on a sheet, it comes on the deepest one, as it would now.
        waitForAlert(rootWindow(window), sheet, std::move(completion), attachmentOf(window) != nullptr);
        return;
    }
    if (!attachmentOf(window) && attachedSheet(window)) {
        waitingByWindow()[window].push_back({sheet, std::move(completion)});
        return;
    }
    attach(parent, sheet, std::move(completion));
}

void SheetHost::beginOnTop(QWidget* parent, QWidget* sheet, Completion completion)
{
    Q_ASSERT(parent && sheet);
    end(sheet, 0);
    if (anotherRunIsUp(parent->window())) {
        waitForAlert(rootWindow(parent->window()), sheet, std::move(completion), true);
        return;
    }
    attach(parent, sheet, std::move(completion));
}

bool SheetHost::end(QWidget* sheet, int code)
{
    if (std::optional<Completion> waiting = takeWaiting(sheet)) {
        if (*waiting)
            (*waiting)(code);
        return true;
    }
    Attachment* attachment = attachmentOf(sheet);
    if (!attachment)
        return false;
    Completion completion = attachment->takeCompletion();
    const QPointer<QWidget> below = attachment->parentWindow();
    const QPointer<QWidget> window = rootWindow(below);
    // A sheet on this one outlives it: it takes this one's place, and keeps the keys if it has them.
    QWidget* carried = attachedSheet(sheet);
    if (carried)
        attachmentOf(carried)->moveDownOnto(*attachment);
    // The sheet beneath comes back only if it outlives this one's completion: one that ends with it never
    // flashes up to take the keys as it goes.
    const bool uncovers = !carried && attachment->takeCover();
    delete attachment;
    // Until the sheet beneath is back, the window holds the keys: it never goes out of sight.
    if (!carried)
        handKeys(sheet, uncovers ? window.data() : below.data());
    sheet->hide();
    if (uncovers)
        QMetaObject::invokeMethod(qApp, [below, window] { uncover(below, window); }, Qt::QueuedConnection);
    if (completion)
        completion(code);
    if (window && !attachedSheet(window))
        returnKeys(window);
    return true;
}

QWidget* SheetHost::attachedSheet(const QWidget* window)
{
    return window ? sheetsByWindow().value(window).data() : nullptr;
}

QWidget* SheetHost::parentOfSheet(const QWidget* sheet)
{
    const Attachment* attachment = attachmentOf(sheet);
    return attachment ? attachment->parentWindow() : nullptr;
}

void SheetHost::place(QWidget* parent, QWidget* sheet)
{
    if (compositorPlacesWindows())
        return;
    const QRect area = parent->geometry();
    // Client geometry on both sides: window frames do not count.
    sheet->setGeometry(QRect(QPoint(area.x() + (area.width() - sheet->width()) / 2, area.y()), sheet->size()));
}

} // namespace pt
