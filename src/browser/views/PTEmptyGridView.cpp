/*
 * Builds the placeholder that stands in for an empty grid. textsFor picks the title, message and
 * accessible name for the kind, and the constructor stacks them between stretches above a centred
 * row of buttons. Each button carries its command both in its click lambda and as a "command"
 * property, which validateButtons reads on every show to hide the buttons the handler does not
 * answer and enable the rest as the handler validates them. As a command handler itself it claims
 * the grid's copy, delete, rename and select all, always reports them disabled and performs
 * nothing. Drops are taken only for the Collection kind, only when the importer accepts some of
 * the URLs, and only when an installed transfer can present the add-icons sheet.
 */
#include "browser/views/PTEmptyGridView.h"

#include "browser/PTBrowserSidebar.h"
#include "browser/PTBrowserTransfer.h"
#include "browser/grid/PTGridView.h"
#include "library/upkeep/PTImportValidation.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/controls/PTTitleLabel.h"
#include "ui/theme/PTStyles.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

const QString PTEmptyGridView::AddIconsCommand = QStringLiteral("addIconsFromSender:");
const QString PTEmptyGridView::ClearFiltersCommand = QStringLiteral("clearFilters:");
const QString PTEmptyGridView::BrowseFreebiesCommand = QStringLiteral("browseFreebies:");

namespace {

struct Texts {
    const char* title;
    const char* message;
    const char* name;
};

Texts textsFor(PTEmptyGridView::Kind kind)
{
    switch (kind) {
    case PTEmptyGridView::Kind::Search:
        return {"No Results", "No icon matches the search.", "Empty search"};
    case PTEmptyGridView::Kind::Filter:
        return {"No Matching Icons", "The filter hides every icon of this selection.", "Empty filter"};
    case PTEmptyGridView::Kind::Collection:
        break;
    }
    // Collection, and any value outside the enum, falls through the switch to these texts.
    return {"No Icons", "Drop icon files here, or add them from a folder.", "Empty set"};
}

} // namespace

PTEmptyGridView::PTEmptyGridView(Kind kind, pt::CommandHandler* handler, QWidget* parent)
    : PTBackgroundView(parent), kind_(kind), handler_(handler)
{
    const Texts texts = textsFor(kind);
    setAccessibleName(tr(texts.name));
    auto* title = new PTTitleLabel(tr(texts.title), this);
    title->setAlignment(Qt::AlignCenter);
    auto* message = new QLabel(tr(texts.message), this);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(PTStyles::systemFont(13));
    message->setAccessibleName(message->text());

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The stretches on both sides centre the buttons; Search adds none, so its row stays empty.
    buttons->addStretch();
    if (kind == Kind::Filter)
        buttons->addWidget(addButton(tr("Clear Filters"), ClearFiltersCommand));
    if (kind == Kind::Collection) {
        buttons->addWidget(addButton(tr("Add Icons..."), AddIconsCommand));
        buttons->addWidget(addButton(tr("Browse Free Icons"), BrowseFreebiesCommand));
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addStretch();
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(message);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->addStretch();
    // Only the set placeholder accepts drops, and setAllowsDragging also sets the widget's
    // acceptDrops to match.
    setAllowsDragging(kind == Kind::Collection);
    updateAppearance();
}

QPushButton* PTEmptyGridView::addButton(const QString& title, const QString& command)
{
    auto* button = new PTSheetAcceptButton(title, this);
    button->setAccessibleName(title);
    // The command is captured by value; with no handler a click does nothing.
    connect(button, &QPushButton::clicked, this, [this, command] {
        if (handler_)
            handler_->perform(command);
    });
    // Kept as a property so validateButtons can read each button's command back without a separate
    // map.
    button->setProperty("command", command);
    buttons_.append(button);
    return button;
}

void PTEmptyGridView::validateButtons()
{
    for (QPushButton* button : buttons_) {
        // A fresh state for each button, so one button's result never carries over to the next.
        pt::CommandState state;
        const QString command = button->property("command").toString();
        // A button that nothing answers would only ever sit there disabled: it is left out.
        const bool answered = handler_ && handler_->respondsTo(command);
        button->setVisible(answered);
        // Enabled only when the handler answers, validate returns true and the filled state says
        // enabled; the && order keeps validate from being called on a null handler.
        button->setEnabled(answered && handler_->validate(command, state) && state.enabled);
    }
}

bool PTEmptyGridView::respondsTo(const QString& command) const
{
    // Answering these four stops them here; validate returns true with enabled false, so they show
    // as disabled.
    return command == PTGridView::CopyCommand || command == PTGridView::DeleteCommand ||
           command == PTGridView::RenameCommand || command == PTGridView::SelectAllCommand;
}

bool PTEmptyGridView::validate(const QString& command, pt::CommandState& state)
{
    Q_UNUSED(command);
    state.enabled = false;
    return true;
}

void PTEmptyGridView::perform(const QString& command)
{
    Q_UNUSED(command);
}

void PTEmptyGridView::showEvent(QShowEvent* event)
{
    // Buttons are revalidated each time the view is shown, so they follow the handler's current
    // answers rather than those at construction.
    validateButtons();
    PTBackgroundView::showEvent(event);
}

void PTEmptyGridView::updateAppearance()
{
    setBackgroundColor(PTStyles::gridBackgroundColor());
}

void PTEmptyGridView::setAllowsDragging(bool allows)
{
    allowsDragging_ = allows;
    setAcceptDrops(allows);
}

QList<QUrl> PTEmptyGridView::acceptedURLs(const QMimeData* data)
{
    return PTImportValidation::urlsFromPasteboard(data);
}

void PTEmptyGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is refused when dragging is off, when its source is drag-out only, or when none of
    // its URLs is importable.
    if (allowsDragging_ && !PTBrowserTransfer::isDragOutOnly(event->source()) &&
        !acceptedURLs(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    update();
}

void PTEmptyGridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    update();
    PTBackgroundView::dragLeaveEvent(event);
}

void PTEmptyGridView::dropEvent(QDropEvent* event)
{
    // The drop repeats the enter checks instead of relying on them and gets an empty list when
    // they fail.
    const QList<QUrl> urls = allowsDragging_ && !PTBrowserTransfer::isDragOutOnly(event->source())
        ? acceptedURLs(event->mimeData())
        : QList<QUrl>();
    const auto transfer = PTBrowserTransfer::installed();
    // Without an installed transfer nothing can present the sheet, so the drop is refused as if it
    // were empty.
    if (urls.isEmpty() || !transfer) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const auto sidebar = PTBrowserSidebar::installed();
    // Without a sidebar the sheet is given a null collection.
    transfer->presentAddIconsSheet(urls, sidebar ? sidebar->currentCollection() : nullptr);
    update();
}
