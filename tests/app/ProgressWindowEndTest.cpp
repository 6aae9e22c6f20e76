#include "TestSupport.h"

#include "app/PTAppDelegate.h"
#include "ui/sheets/PTProgressPanelWindow.h"
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/theme/PTDeferredIconStyle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QProgressBar>
#include <QStyleFactory>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// A window the shell hands out, shown, with the busy bar the style animates.
struct Shown {
    std::shared_ptr<void> holder;
    QProgressBar* bar = nullptr;
};

struct Case {
    const char* name;
    std::function<Shown(PTLibraryShell&)> show;
};

// The style's animation of the bar, once it runs.
QAbstractAnimation* runningAnimation(const QProgressBar* bar)
{
    for (QAbstractAnimation* animation : bar->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running)
            return animation;
    return nullptr;
}

// The last holder of a progress window is often a worker's task (a copy's status handler, a save's completion): the
// window then goes on the main thread, and with it the style's animation of its bar. Qt's animation timer and the
// style's list of animations belong to the main thread: a bar destroyed on a worker stays in both, and the next
// frame of the timer or the end of the style used it after it had gone.
TEST(ProgressWindowEndTest, AWindowLetGoOfOnAWorkerGoesOnTheMainThreadWithItsAnimation)
{
    const Case cases[] = {
        {"progress sheet",
         [](PTLibraryShell& shell) {
             std::shared_ptr<PTProgressSheet> sheet = shell.makeProgressSheet(QStringLiteral("Backing up Library"));
             sheet->show();
             return Shown{sheet, dynamic_cast<PTProgressSheetWindow&>(*sheet).progressIndicator()};
         }},
        {"progress panel",
         [](PTLibraryShell& shell) {
             std::shared_ptr<PTProgressPanel> panel = shell.makeProgressPanel();
             panel->show();
             return Shown{panel, dynamic_cast<PTProgressPanelWindow&>(*panel).progressIndicator()};
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QApplication::setStyle(new PTDeferredIconStyle);
        PTAppDelegate shell(PTAppDelegate::defaultQuitPath());
        Shown shown = row.show(shell);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return runningAnimation(shown.bar); }))
            << "the busy bar does not animate";
        QThread* destroyedOn = nullptr;
        QObject::connect(shown.bar, &QObject::destroyed, [&destroyedOn] { destroyedOn = QThread::currentThread(); });
        std::thread([held = std::move(shown.holder)]() mutable { held.reset(); }).join();
        EXPECT_EQ(destroyedOn, nullptr) << "the bar went on the worker";
        ASSERT_TRUE(pt::test::runMainQueueUntil([&destroyedOn] { return destroyedOn; })) << "the window stays";
        EXPECT_EQ(destroyedOn, qApp->thread());
        // Frames of the animation timer, then the style goes.
        ASSERT_TRUE(pt::test::runMainQueuePast(100));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
}

} // namespace
