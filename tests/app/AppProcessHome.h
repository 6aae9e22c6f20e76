#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A home of its own for the real `pictern` that a test starts: the desktop's folders inside it, the offscreen
// platform and no session bus, so that nothing of the user's is read or written and no other Pictern is asked.
class AppProcessHome {
public:
    AppProcessHome();

    // A path inside the home.
    QString path(const QString& relative) const;
    QProcessEnvironment environment() const;
    // Stores a setting where the application reads its defaults, as it would store it itself.
    void setDefault(const QString& key, const QVariant& value) const;
    // Stores what the launches before have: no welcome, no news of this version and no backup due.
    void setPastTheFirstLaunches() const;
    // The crash reports the application left, offered or not.
    QStringList crashReports() const;
    // The processes the library locks in the home name as their holders.
    QList<qint64> lockHolders() const;
    // Waits until the process, a child of this one or not, has ended; false once the wait is taken for a hang.
    static bool waitUntilGone(qint64 pid);

private:
    QTemporaryDir home_;
};
