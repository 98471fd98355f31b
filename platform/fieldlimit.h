// A line edit whose answer is kept to a number of bytes: the field itself
// never holds more than is kept, and a note under it says so while the end
// of what was typed or pasted had to go.
#pragma once

#include "graphics/grservices.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <string>

namespace kvp {

// The note starts hidden; it is the caller's to place.
inline QLabel* limitfield(QLineEdit* edit, size_t bytes, const QString& note)
{
    auto* label = new QLabel(note, edit->parentWidget());
    label->setObjectName(edit->objectName() + QStringLiteral("Limit"));
    label->setStyleSheet(QStringLiteral("color: #A00000"));
    label->setWordWrap(true);
    label->hide();
    auto fit = [edit, label, bytes] {
        const std::string typed = edit->text().toUtf8().toStdString();
        const size_t kept = grtextlength(typed.c_str(), bytes);
        if (kept < typed.size()) {
            const QSignalBlocker quiet(edit);
            edit->setText(QString::fromUtf8(typed.substr(0, kept).c_str()));
        }
        label->setVisible(kept < typed.size() || (label->isVisible() && kept == bytes));
    };
    QObject::connect(edit, &QLineEdit::textChanged, label, fit);
    fit();
    return label;
}

} // namespace kvp
