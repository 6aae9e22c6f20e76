/*
 * Shows the files an import rejected, each with its reason, in a sheet over a window, or in an
 * application-modal window when there is none. presentSheetFromWindow blocks until close stops the
 * modal run. The constructor builds the whole view: a title with the count, a list of names and
 * reasons, and reveal and close buttons. Presenting only attaches and runs it. At a pending or
 * arriving quit, the same report goes into a shell notice that names up to three files. Both
 * buttons and the cancel action end through close, and the destructor ends and deletes the window
 * if it still exists.
 */
#include "transfer/import/PTCorruptImagesSheetController.h"

#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTQuitRequest.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/sheets/PTSheetStack.h"
#include "ui/sheets/PTSheetView.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/views/PTSheet.h"
#include "ui/views/PTStackView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// The files a notice names; it says how many more there are.
constexpr int NamesInNotice = 3;
constexpr int SheetWidth = 480;
constexpr int ListHeight = 180;
} // namespace

PTCorruptImagesSheetController::PTCorruptImagesSheetController(const QVector<PTImporter2::Rejected>& files,
                                                               QObject* parent)
    : QObject(parent), files_(files), window_(new PTSheet)
{
    window_->setAccessibleName(QStringLiteral("File Issues"));
    auto* sheetView = new PTSheetView(window_);
    stackView_ = new PTStackView(sheetView);
    stackView_->setAccessibleName(QStringLiteral("File issues sheet"));
    stackView_->resize(SheetWidth, 10);
    sheetView->resize(SheetWidth, 10);

    titleBarController_ = new PTSheetViewTitleBarController(this);
    // With five files the title reads "File Issues: 5".
    titleBarController_->setTitle(TitleFormat.arg(files.size()));
    titleBarController_->setSubTitle(QString());

    auto* messageView = new QWidget;
    messageView->setAccessibleName(QStringLiteral("Message"));
    auto* message = new QVBoxLayout(messageView);
    message->setContentsMargins(20, 16, 20, 16);
    message->setSpacing(10);
    auto* text = new QLabel(tr("These files could not be imported:"));
    text->setAccessibleName(QStringLiteral("Explanation"));
    text->setWordWrap(true);
    message->addWidget(text);
    list_ = new QListWidget;
    list_->setAccessibleName(QStringLiteral("Files"));
    list_->setFixedHeight(ListHeight);
    for (const PTImporter2::Rejected& file : files) {
        // The row shows only the file name, for example "x.png — bad header" for /a/x.png; the
        // full path goes in the tooltip.
        auto* item = new QListWidgetItem(QStringLiteral("%1 — %2").arg(QFileInfo(file.path).fileName(), file.reason), list_);
        item->setToolTip(file.path);
    }
    message->addWidget(list_);
    // Each part is sized to its layout's preferred height at the sheet's width before the stack
    // arranges them.
    messageView->resize(SheetWidth, message->sizeHint().height());

    auto* buttonContainerView = new QWidget;
    buttonContainerView->setAccessibleName(QStringLiteral("Buttons"));
    auto* buttons = new QHBoxLayout(buttonContainerView);
    buttons->setContentsMargins(20, 10, 20, 14);
    revealButton_ = new PTSheetCloseButton(tr("Reveal in File Manager"));
    revealButton_->setAccessibleName(QStringLiteral("Reveal in File Manager"));
    closeButton_ = new PTSheetAcceptButton(tr("Close"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    closeButton_->setDefault(true);
    buttons->addWidget(revealButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    buttonContainerView->resize(SheetWidth, buttons->sizeHint().height());
    connect(revealButton_, &QPushButton::clicked, this, &PTCorruptImagesSheetController::revealInFinder);
    connect(closeButton_, &QPushButton::clicked, this, &PTCorruptImagesSheetController::close);
    // The sheet's cancel action ends it the same way as the Close button.
    window_->setCancelAction([this] { close(); });

    PTSheetStack::arrange(stackView_, {titleBarController_->view(), messageView, buttonContainerView});
    stackView_->relayout();
}

PTCorruptImagesSheetController::~PTCorruptImagesSheetController()
{
    // window_ is a QPointer and is null once the sheet has been deleted elsewhere; the end code 0
    // here differs from the 1 that close uses.
    if (window_) {
        pt::SheetHost::end(window_, 0);
        delete window_;
    }
}

QStringList PTCorruptImagesSheetController::filePaths() const
{
    QStringList paths;
    for (const PTImporter2::Rejected& file : files_)
        paths << file.path;
    return paths;
}

void PTCorruptImagesSheetController::presentSheetFromWindow(QWidget* window)
{
    // A report never holds a quit (nor the import under it, which the quit may wait for): at a quit it is said in a
    // notice instead, which outlives the window.
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (shell && PTQuitRequest::pending()) {
        postNotice(*shell);
        return;
    }
    // The token is a local, so it is kept for as long as the modal run below blocks; a quit during
    // that run posts the notice and closes the sheet.
    const pt::ObserverToken quit = pt::NotificationCenter::defaultCenter().addObserver(
        PTLibraryController::WillTerminateNotification, nullptr, [this, shell](const pt::Notification&) {
            if (shell)
                postNotice(*shell);
            close();
        });
    // The outcome of the import under way, whose progress sheet waits for it: shown at once, over it.
    if (window)
        pt::SheetHost::beginOnTop(window, window_);
    // Blocks until close stops the run: window modal over the given window, application modal when
    // there is none.
    pt::ModalRunner::run(window_, window ? Qt::WindowModal : Qt::ApplicationModal);
}

void PTCorruptImagesSheetController::postNotice(PTLibraryShell& shell) const
{
    QStringList names;
    for (const PTImporter2::Rejected& file : files_.mid(0, NamesInNotice))
        names << QFileInfo(file.path).fileName();
    QString named = names.join(QStringLiteral(", "));
    // Example: files a, b, c, d and e give "a, b, c and 2 more"; three or fewer files give their
    // names alone.
    if (files_.size() > NamesInNotice)
        named += tr(" and %n more", nullptr, int(files_.size() - NamesInNotice));
    shell.postNotice(TitleFormat.arg(files_.size()), NoticeMessage.arg(named));
}

void PTCorruptImagesSheetController::revealInFinder()
{
    // Every path goes to the file manager in one call, and the sheet closes whether or not a shell
    // is installed.
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed())
        shell->showFilesInFileManager(filePaths());
    close();
}

void PTCorruptImagesSheetController::close()
{
    // Stops the modal run with 1 and ends the sheet with the same code; the window is hidden, not
    // deleted, since deletion is left to the destructor.
    pt::ModalRunner::stop(1);
    pt::SheetHost::end(window_, 1);
    window_->hide();
}
