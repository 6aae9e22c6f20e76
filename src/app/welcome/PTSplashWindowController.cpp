/*
 * Builds a fixed 720 by 440 window with a narrow left panel, holding the application icon and the
 * link buttons, and a right column that subclasses fill through setContent(). The controller owns
 * the window and deletes it in its destructor; a close only hides it, and each close request first
 * asks the virtual windowShouldClose(). showWindow() centres the window on the primary screen and
 * either shows it or runs it modally through ModalRunner, a run that stopModal() can end with
 * StopCode.
 */
#include "app/welcome/PTSplashWindowController.h"

#include "app/PTBuildInfo.h"
#include "app/PTQuitShortcut.h"
#include "app/preferences/PTPreferencesPane.h"
#include "app/welcome/PTSplashTitleLabel.h"
#include "app/welcome/PTSplashWindow.h"
#include "ui/PTApplicationIcon.h"

#include "platform/ui/ModalRunner.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSmallTextLabel.h"
#include "ui/theme/PTStyles.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

PTSplashWindowController::Addresses PTSplashWindowController::Addresses::fromBuild()
{
    return {PTBuildInfo::facebookURL(), PTBuildInfo::twitterURL(), PTBuildInfo::supportEmail()};
}

PTSplashWindowController::PTSplashWindowController(const Addresses& addresses)
    : addresses_(addresses), window_(new PTSplashWindow), panel_(new QVBoxLayout), content_(new QVBoxLayout)
{
    // A close must not delete the window, because the destructor deletes it and the controller may
    // still show it again.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    // The lambda calls through this, so a subclass's override of windowShouldClose decides.
    window_->setShouldClose([this] { return windowShouldClose(); });
    PTQuitShortcut::addTo(window_);
    auto* columns = new QHBoxLayout(window_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* panel = new QWidget;
    panel->setFixedWidth(PanelWidth);
    panel->setLayout(panel_);
    panel_->setContentsMargins(30, 40, 30, 30);
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(PTApplicationIcon::image(96)));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QStringLiteral("Pictern"));
    panel_->addWidget(icon);
    // The stretch between the icon and the buttons pushes the link buttons to the bottom of the
    // panel.
    panel_->addStretch(1);
    panel_->setSpacing(8);
    addLinkButton(tr("Follow Us on Facebook"), addresses_.facebook, [this] { followUsOnFacebook(); });
    addLinkButton(tr("Follow Us on Twitter"), addresses_.twitter, [this] { followUsOnTwitter(); });
    addLinkButton(tr("Send Us an Email"), addresses_.email, [this] { sendUsAnEmail(); });
    auto* content = new QWidget;
    content->setLayout(content_);
    content_->setContentsMargins(40, 40, 40, 30);
    content_->setSpacing(12);
    columns->addWidget(panel);
    columns->addWidget(content, 1);
    window_->setFixedSize(720, 440);
}

PTSplashWindowController::~PTSplashWindowController()
{
    // window_ is a QPointer, so a window already destroyed elsewhere leaves it null, and deleting
    // null does nothing.
    delete window_;
}

void PTSplashWindowController::showWindow(bool runModal)
{
    // With no primary screen, the window keeps its current position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->geometry();
        // Example: a 720 by 440 frame centred in a 1920 by 1080 available area lands with its
        // top-left near (600, 320).
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    if (runModal) {
        // The code that ended the modal run is dropped here; call runModal() directly to get it.
        this->runModal();
        return;
    }
    window_->show();
    window_->raise();
}

int PTSplashWindowController::runModal()
{
    return pt::ModalRunner::run(window_);
}

void PTSplashWindowController::stopModal()
{
    pt::ModalRunner::stop(StopCode);
}

void PTSplashWindowController::performClose()
{
    window_->close();
}

void PTSplashWindowController::addLinkButton(const QString& title, const QString& address,
                                             const std::function<void()>& action)
{
    PTSegmentedControl* button = PTPreferencesPane::makeButton(title, action);
    // The button is still added when hidden; a hidden widget takes no space in the layout, so the
    // other buttons close up.
    button->setVisible(!address.isEmpty());
    panel_->addWidget(button, 0, Qt::AlignHCenter);
}

void PTSplashWindowController::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void PTSplashWindowController::followUsOnFacebook()
{
    openURL(QUrl(addresses_.facebook));
}

void PTSplashWindowController::followUsOnTwitter()
{
    openURL(QUrl(addresses_.twitter));
}

void PTSplashWindowController::sendUsAnEmail()
{
    // Example: the address "a@b" gives mailto:a@b with subject and body query items, and QUrl
    // percent-encodes their spaces and punctuation.
    QUrl mail(QStringLiteral("mailto:") + addresses_.email);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), EmailSubject);
    query.addQueryItem(QStringLiteral("body"), EmailBody);
    mail.setQuery(query);
    openURL(mail);
}

void PTSplashWindowController::setContent(const QString& title, const QString& text, const QString& button,
                                          const QString& buttonName, const std::function<void()>& action)
{
    window_->setWindowTitle(title);
    window_->setAccessibleName(title);
    auto* heading = new PTSplashTitleLabel(title);
    heading->setFont(PTStyles::systemFont(24));
    auto* body = new PTSmallTextLabel(text);
    body->setWordWrap(true);
    body->setFont(PTStyles::systemFont(13));
    PTSegmentedControl* control = PTPreferencesPane::makeButton(button, action);
    control->setObjectName(buttonName);
    // The window's one button is its default button: Return presses it, as on any dialog of the desktop.
    control->setKeyEquivalent(QStringLiteral("\r"));
    // Each call appends, so a second call would put a second heading, text and button below the
    // first.
    content_->addWidget(heading);
    content_->addWidget(body);
    content_->addStretch(1);
    content_->addWidget(control, 0, Qt::AlignRight);
}
