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

private:
    std::function<void()> cancelAction_;
};
