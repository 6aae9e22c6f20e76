/*
 * Fakes the shell's progress sheets and panels. The shell keeps every sheet and panel it makes in
 * shared ownership and hands the caller only a forwarding handle, so a test can read a sheet after
 * the code under test has dropped it. runModal runs the work on a high-priority global queue while
 * running the main queue. It plays the user as the flags ask: cancelling at once, cancelling after
 * the work's first main-queue step, or pressing the button once it is enabled.
 */
#include "FakeLibraryShell.h"

#include "TestSupport.h"
#include "platform/runtime/DispatchQueue.h"

namespace pt::test {

namespace {

// Hands the work a completion and forwards every call to the shared sheet while it lives.
class SheetHandle : public PTProgressSheet {
public:
    explicit SheetHandle(std::shared_ptr<FakeProgressSheet> sheet) : sheet_(std::move(sheet)) {}
    void setTitle(const QString& v) override { sheet_->setTitle(v); }
    void setSubTitle(const QString& v) override { sheet_->setSubTitle(v); }
    void setMessage(const QString& v) override { sheet_->setMessage(v); }
    void setProgress(qint64 a, qint64 b) override { sheet_->setProgress(a, b); }
    void setFloatingMode(bool v) override { sheet_->setFloatingMode(v); }
    void setUserInteractiveMode(int v) override { sheet_->setUserInteractiveMode(v); }
    void setAllowsCancellation(bool v) override { sheet_->setAllowsCancellation(v); }
    void setCancelHandler(std::function<void()> h) override { sheet_->setCancelHandler(std::move(h)); }
    void setButtonControlLabel(const QString& v) override { sheet_->setButtonControlLabel(v); }
    void setAllowsButtonControls(bool v) override { sheet_->setAllowsButtonControls(v); }
    void setLetsQuitKeyThrough(bool v) override { sheet_->setLetsQuitKeyThrough(v); }
    int runModal(Work work) override { return sheet_->runModal(std::move(work)); }
    void stayUntilClosed(std::shared_ptr<void> owner) override { sheet_->stayUntilClosed(std::move(owner)); }
    void show() override { sheet_->show(); }
    void hide() override { sheet_->hide(); }
    void beginSession() override { sheet_->beginSession(); }
    void endSession() override { sheet_->endSession(); }

private:
    std::shared_ptr<FakeProgressSheet> sheet_;
};

class PanelHandle : public PTProgressPanel {
public:
    explicit PanelHandle(std::shared_ptr<FakeProgressPanel> panel) : panel_(std::move(panel)) {}
    void show() override { panel_->show(); }
    void hide() override { panel_->hide(); }
    void setTitle(const QString& v) override { panel_->setTitle(v); }
    void setDescription(const QString& v) override { panel_->setDescription(v); }

private:
    std::shared_ptr<FakeProgressPanel> panel_;
};

} // namespace

int FakeProgressSheet::runModal(Work work)
{
    // ended stays -1 until the completion gives a code; it and hide are shared with the worker, so
    // they outlive this frame if the work ends late.
    auto ended = std::make_shared<std::atomic<int>>(-1);
    auto hide = std::make_shared<std::atomic<bool>>(false);
    // Copied now, so changing the flag while the work runs does not affect this run.
    const bool cancelLater = cancelAfterFirstStep;
    workPending = true;
    pt::DispatchQueue::global(pt::QueuePriority::High).async([this, work, ended, hide, cancelLater] {
        // The completion may be called on the worker; it stores whether to hide before the code,
        // then marks the run completed.
        work([this, ended, hide](int code, bool hideSheet) {
            *hide = hideSheet;
            *ended = code;
            completed = true;
        });
        // Cleared when the work function returns, whether or not it has called its completion by
        // then.
        workPending = false;
        // Behind what the work has just posted to the main queue.
        if (cancelLater)
            pt::DispatchQueue::main().async([this] {
                if (cancelHandler)
                    cancelHandler();
            });
    });
    // Before any report of the work can arrive on the main queue.
    if (cancelAtOnce && cancelHandler)
        cancelHandler();
    // The user presses the button once it is shown and enabled.
    runMainQueueUntil([&] { return *ended != -1 || (allowsButtons && interactiveMode == 0); });
    // With no code from the work the run returns 1 and the sheet counts as hidden; for example,
    // work still running when buttons are allowed with mode 0 gives 1.
    code = *ended != -1 ? int(*ended) : 1;
    if (*ended == -1 || *hide)
        hidden = true;
    return code;
}

std::unique_ptr<PTProgressSheet> FakeLibraryShell::newProgressSheet(const QString& title)
{
    auto sheet = std::make_shared<FakeProgressSheet>();
    sheet->setTitle(title);
    sheet->cancelAtOnce = cancelSheets;
    sheet->cancelAfterFirstStep = cancelSheetsAfterFirstStep;
    // The shell holds a share of every sheet for as long as it lives. A worker still running,
    // whose lambdas capture the raw sheet, and a test reading sheets after the run, both find it
    // alive.
    kept_.push_back(sheet);
    sheets << sheet.get();
    // Destroying the returned handle drops only the handle's share.
    return std::make_unique<SheetHandle>(sheet);
}

std::unique_ptr<PTProgressPanel> FakeLibraryShell::newProgressPanel()
{
    auto panel = std::make_shared<FakeProgressPanel>();
    // Panels are kept the same way, so a test can read them after their users are gone.
    keptPanels_.push_back(panel);
    progressPanels << panel.get();
    return std::make_unique<PanelHandle>(panel);
}

} // namespace pt::test
