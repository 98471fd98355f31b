// A dialog whose Escape and close box can go through a function of our own.
#pragma once

#include <QDialog>

#include <functional>

namespace kvp {

class RejectHookDialog : public QDialog {
public:
    std::function<void()> onreject;

protected:
    void reject() override
    {
        if (onreject)
            onreject();
        else
            QDialog::reject();
    }
};

} // namespace kvp
