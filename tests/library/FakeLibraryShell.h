#pragma once

#include "library/upkeep/PTLibraryShell.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace pt::test {

// A progress sheet that records what it was told and runs its work as the real one does: on a worker, with
// the main queue running until the completion comes. A user who presses the button as soon as it is enabled,
// and who presses cancel at once, or once the work has taken its first step on the main queue, when asked to, is
// played by the flags.
class FakeProgressSheet : public PTProgressSheet {
public:
    void setTitle(const QString& title) override { record(titles, title); }
    void setSubTitle(const QString& subTitle) override { record(subTitles, subTitle); }
    void setMessage(const QString& message) override { record(messages, message); }
    void setProgress(qint64 value, qint64 maximum) override
    {
        progress = value;
        progressMaximum = maximum;
    }
    void setFloatingMode(bool floating) override { this->floating = floating; }
    void setUserInteractiveMode(int mode) override { interactiveMode = mode; }
    void setAllowsCancellation(bool allows) override { allowsCancellation = allows; }
    void setCancelHandler(std::function<void()> handler) override { cancelHandler = std::move(handler); }
    void setButtonControlLabel(const QString& label) override { buttonLabel = label; }
    void setAllowsButtonControls(bool allows) override { allowsButtons = allows; }
    void setLetsQuitKeyThrough(bool lets) override { letsQuitKeyThrough = lets; }
    int runModal(Work work) override;
    // The user closes the sheet at once.
    void stayUntilClosed(std::shared_ptr<void>) override { stayed = true; }
    void show() override { shown = true; }
    void hide() override { hidden = true; }
    void beginSession() override { sessionBegun = true; }
    void endSession() override { sessionEnded = true; }

    QStringList titles, subTitles, messages;
    QString buttonLabel;
    std::function<void()> cancelHandler;
    std::atomic<int> interactiveMode{1};
    std::atomic<qint64> progress{0}, progressMaximum{0};
    bool floating = false, allowsCancellation = false, allowsButtons = false, letsQuitKeyThrough = false,
         shown = false, hidden = false, stayed = false;
    std::atomic<bool> sessionBegun{false}, sessionEnded{false};
    bool cancelAtOnce = false;
    bool cancelAfterFirstStep = false;
    int code = -1;
    // The work has called its completion: the modal run ends on the next turn of the main queue.
    std::atomic<bool> completed{false};
    // A modal run's work waits for a worker to run it, which a busy machine may start late: until then the work
    // holds no completion, and an end asked of it waits.
    std::atomic<bool> workPending{false};

private:
    void record(QStringList& list, const QString& text)
    {
        std::lock_guard lock(mutex_);
        list << text;
    }
    std::mutex mutex_;
};

// A progress panel that records what it was told.
class FakeProgressPanel : public PTProgressPanel {
public:
    void show() override
    {
        shown = true;
        ++shows;
    }
    void hide() override { shown = false; }
    void setTitle(const QString& title) override { record(titles, title); }
    void setDescription(const QString& description) override { record(descriptions, description); }
    QStringList recorded(const QStringList& list)
    {
        std::lock_guard lock(mutex_);
        return list;
    }

    std::atomic<bool> shown{false};
    std::atomic<int> shows{0};
    QStringList titles, descriptions;

private:
    void record(QStringList& list, const QString& text)
    {
        std::lock_guard lock(mutex_);
        list << text;
    }
    std::mutex mutex_;
};

class FakeLibraryShell : public PTLibraryShell {
public:
    void saveTerminationState() override
    {
        ++holds;
        ++holdsTaken;
        if (onHold)
            onHold();
    }
    void restoreTerminationState() override
    {
        --holds;
        if (onRelease)
            onRelease();
    }
    void forceNextAvailableTermination(bool force) override { forced = force; }
    void restartApplication() override { ++restarts; }
    void showFilesInFileManager(const QStringList& paths) override { revealed << paths; }
    void presentAlert(const QString& message, const QString& informativeText) override
    {
        alerts << message + QStringLiteral(" | ") + informativeText;
        if (onAlert)
            onAlert();
    }
    void presentError(const pt::Error& error) override { errors << error.localizedDescription(); }
    QString runSavePanel(const PanelRequest& request) override
    {
        panels << request.title;
        lastRequest = request;
        return panelAnswer;
    }
    QString runOpenPanel(const PanelRequest& request) override
    {
        panels << request.title;
        lastRequest = request;
        return panelAnswer;
    }
    void presentAddIconsSheet(PTCollection* target) override { addIconsTargets << target; }
    void postNotice(const QString& title, const QString& message, std::function<void()> action) override
    {
        notices << title + QStringLiteral(" | ") + message;
        noticeActions << std::move(action);
    }

    // The sheets made so far; they outlive their users, so that tests can read them afterwards.
    QVector<FakeProgressSheet*> sheets;
    QVector<FakeProgressPanel*> progressPanels;
    bool cancelSheets = false;
    // The sheets made from now on are cancelled once their work has taken its first step on the main queue.
    bool cancelSheetsAfterFirstStep = false;
    std::atomic<int> holds{0}, holdsTaken{0}, restarts{0};
    // Called as each hold is taken, and as each goes, to look at what the work left at that moment.
    std::function<void()> onHold;
    std::function<void()> onRelease;
    // Called while each alert is up, as a modal alert would let the event loop run.
    std::function<void()> onAlert;
    bool forced = false;
    QStringList revealed, alerts, errors, panels, notices;
    QString panelAnswer;
    PanelRequest lastRequest;
    QVector<PTCollection*> addIconsTargets;
    // What a click on each notice would do, beside the notices.
    QVector<std::function<void()>> noticeActions;

protected:
    std::unique_ptr<PTProgressSheet> newProgressSheet(const QString& title) override;
    std::unique_ptr<PTProgressPanel> newProgressPanel() override;

private:
    std::vector<std::shared_ptr<FakeProgressSheet>> kept_;
    std::vector<std::shared_ptr<FakeProgressPanel>> keptPanels_;
};

} // namespace pt::test
