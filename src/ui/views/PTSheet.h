#pragma once

#include <QDialog>

#include <functional>

// The window of sheets: frameless and translucent, whatever flags it is given; its content view paints the
// sheet. Closing hides it (it is reused). A sheet ends only through its owner: Escape, when no control of the
// sheet answers it, and a close asked by the desktop run the sheet's cancel action, and do nothing without one.
class PTSheet : public QDialog {
    Q_OBJECT
public:
    explicit PTSheet(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void setCancelAction(std::function<void()> action);
    void reject() override;
    // Whether the quit key typed in it quits the application also while it runs modally, as under a sheet on a
    // window: for work that a quit waits for. The application's key handling reads it.
    void setLetsQuitKeyThrough(bool lets) { letsQuitKeyThrough_ = lets; }
    bool letsQuitKeyThrough() const { return letsQuitKeyThrough_; }

private:
    std::function<void()> cancelAction_;
    bool letsQuitKeyThrough_ = false;
};
