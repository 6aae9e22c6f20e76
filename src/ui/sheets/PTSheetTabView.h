#pragma once

#include <QStringList>
#include <QWidget>

class PTSheetTabViewDelegate;

// A strip of equally wide tabs for sheets. Clicking selects the tab under the pointer.
class PTSheetTabView : public QWidget {
    Q_OBJECT
public:
    explicit PTSheetTabView(QWidget* parent = nullptr);

    void addTabWithTitle(const QString& title);
    // The selected index is left as it is.
    void removeTabAtIndex(int index);
    int count() const { return static_cast<int>(titles_.size()); }
    int selectedIndex() const { return selectedIndex_; }
    // An index that names no tab selects none (-1).
    void setSelectedIndex(int index);
    // Not owned: it must outlive the strip or be unset first.
    PTSheetTabViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PTSheetTabViewDelegate* delegate) { delegate_ = delegate; }
    // Tabs are ceil(width / count) wide.
    QRect rectOfTabAtIndex(int index) const;

Q_SIGNALS:
    // The selection changed; sent after the delegate is told.
    void didSelectIndex(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList titles_;
    int selectedIndex_ = -1;
    PTSheetTabViewDelegate* delegate_ = nullptr;
};
