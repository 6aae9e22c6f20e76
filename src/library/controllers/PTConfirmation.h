#pragma once

#include <QString>

#include <functional>
#include <memory>

class PTQuitHold;

// The question the library asks before it deletes something: a title, a text, OK and Cancel, and a "do not ask
// again" box. The interface kit installs the alert at start-up; tests install fakes. With none installed nothing
// is confirmed, so nothing is deleted unasked.
class PTConfirmation {
public:
    struct Answer {
        bool confirmed = false;
        // The user ticked "do not ask again".
        bool suppress = false;
    };

    virtual ~PTConfirmation() = default;
    // Shows the question modally and answers when the user has chosen. `confirming` runs in the moment the user
    // confirms, inside the turn of the event loop that read the answer: what was typed right behind it comes after.
    virtual Answer ask(const QString& title, const QString& text, const std::function<void()>& confirming) = 0;

    static void install(std::shared_ptr<PTConfirmation> confirmation);
    static std::shared_ptr<PTConfirmation> installed();

    // Answers true at once when the boolean default `suppressionKey` is set; else asks. The suppression is stored
    // only with a confirmation: a Cancel with the box ticked must not turn later questions into silent deletions.
    static bool confirm(const QString& title, const QString& text, const QString& suppressionKey);
    // As confirm, and once confirmed answers a hold on quitting, taken as the answer is read: a quit typed right
    // behind the answer waits for the work confirmed, and says so. The work keeps the hold until it holds its own.
    // Null when not confirmed.
    static std::shared_ptr<PTQuitHold> confirmHolding(const QString& title, const QString& text,
                                                      const QString& suppressionKey);
};
