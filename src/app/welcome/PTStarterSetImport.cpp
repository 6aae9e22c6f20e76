/*
 * Runs the first download of the starter icon set behind a cancellable progress sheet on the given
 * window, then emits finished() with whether it was imported. start() refuses when a run is
 * already going or the downloads are missing or unavailable. A run ends through the download's
 * completion, the sheet's cancel or the single-shot timeout, and all three lead to finish(), which
 * ignores every call after the first. Any ending except a cancel shows an alert. Destroying the
 * object mid-run cancels the download without emitting.
 */
#include "app/welcome/PTStarterSetImport.h"

#include "transfer/PTStarterSetDownloads.h"

#include "ui/sheets/PTAlertController.h"
#include "ui/sheets/PTProgressSheetWindow.h"

const QString PTStarterSetImport::FailureMessage = QStringLiteral("The starter icons could not be downloaded.");

PTStarterSetImport::PTStarterSetImport(QWidget* window, QObject* parent) : QObject(parent), window_(window)
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(DefaultTimeoutMs);
    // A timeout cancels the download and counts as a failure, so the user sees the alert.
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (const auto downloads = PTStarterSetDownloads::installed())
            downloads->cancel();
        finish(false);
    });
}

PTStarterSetImport::~PTStarterSetImport()
{
    // Only a running import has a download to cancel; finish() is not called here, so destruction
    // emits nothing and shows no alert.
    if (running_) {
        if (const auto downloads = PTStarterSetDownloads::installed())
            downloads->cancel();
    }
    if (sheet_)
        sheet_->endSession();
}

bool PTStarterSetImport::start()
{
    const auto downloads = PTStarterSetDownloads::installed();
    if (running_ || !downloads || !PTStarterSetDownloads::available())
        return false;
    running_ = true;
    sheet_ = std::make_unique<PTProgressSheetWindow>(tr("Setting up your Library"));
    sheet_->setSubTitle(tr("Please wait whilst we perform the initial setup of your Library..."));
    sheet_->setMessage(tr("To get you started, we're downloading and importing a set of icons for you to play "
                          "with."));
    sheet_->setAllowsCancellation(true);
    sheet_->setCancelHandler([this] {
        // Ended as cancelled first: stopping the download may end it within the call, through its completion,
        // which would take the cancel for a failure.
        finish(false, true);
        if (const auto current = PTStarterSetDownloads::installed())
            current->cancel();
    });
    sheet_->setProgress(0, 0);
    sheet_->beginSessionForWindow(window_);
    timeout_.start();
    // The download callbacks may come after this object is gone; the QPointer turns null on
    // destruction, and the callbacks then do nothing.
    QPointer<PTStarterSetImport> guard(this);
    downloads->downloadStarterSet(
        PTStarterSetDownloads::starterSetURL(),
        [guard](double fraction) {
            if (guard && guard->sheet_)
                guard->sheet_->setProgress(fraction < 0 ? 0 : qint64(fraction * 1000), fraction < 0 ? 0 : 1000);
        },
        [guard](bool imported) {
            if (guard)
                guard->finish(imported);
        });
    return true;
}

void PTStarterSetImport::finish(bool imported, bool cancelled)
{
    // The timeout, the cancel and the completion can each arrive; this check lets the first one
    // end the run and turns the others into no-ops.
    if (!running_)
        return;
    running_ = false;
    timeout_.stop();
    if (sheet_)
        sheet_->endSession();
    // The user who cancelled knows why nothing came.
    if (!imported && !cancelled)
        PTAlertController::run(tr("No Starter Icons"), FailureMessage, false);
    Q_EMIT finished(imported);
}
