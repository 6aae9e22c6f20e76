/*
 * Keeps the installed confirmation behind a seam and sends both confirm calls through one helper.
 * The helper skips the question when the suppression default is set. Otherwise it asks the
 * installed confirmation and stores the suppression only after a confirmation. confirmHolding
 * passes a callback that makes the quit hold, so the hold exists as soon as the work is confirmed.
 */
#include "library/controllers/PTConfirmation.h"

#include "library/InstalledSeam.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/Defaults.h"

namespace {

InstalledSeam<PTConfirmation> seam;

bool confirmed(const QString& title, const QString& text, const QString& suppressionKey,
               const std::function<void()>& confirming)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // A stored suppression still runs the confirming callback, so confirmHolding gets its hold
    // without any question being shown.
    if (defaults.boolForKey(suppressionKey)) {
        confirming();
        return true;
    }
    const std::shared_ptr<PTConfirmation> confirmation = PTConfirmation::installed();
    if (!confirmation)
        return false;
    const PTConfirmation::Answer answer = confirmation->ask(title, text, confirming);
    if (answer.confirmed && answer.suppress)
        defaults.set(suppressionKey, true);
    return answer.confirmed;
}

} // namespace

void PTConfirmation::install(std::shared_ptr<PTConfirmation> confirmation)
{
    seam.install(std::move(confirmation));
}

std::shared_ptr<PTConfirmation> PTConfirmation::installed()
{
    return seam.get();
}

bool PTConfirmation::confirm(const QString& title, const QString& text, const QString& suppressionKey)
{
    return confirmed(title, text, suppressionKey, [] {});
}

std::shared_ptr<PTQuitHold> PTConfirmation::confirmHolding(const QString& title, const QString& text,
                                                           const QString& suppressionKey)
{
    std::shared_ptr<PTQuitHold> hold;
    // The callback fills `hold` only when the work is confirmed; a refusal leaves it empty and
    // answers null.
    if (!confirmed(title, text, suppressionKey, [&hold] { hold = std::make_shared<PTQuitHold>(); }))
        return nullptr;
    return hold;
}
