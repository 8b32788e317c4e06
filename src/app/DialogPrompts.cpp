#include "app/DialogPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace app {
namespace {

QMessageBox::Icon boxIcon(support::UserPrompts::Icon icon) {
    switch (icon) {
    case support::UserPrompts::Icon::Information:
        return QMessageBox::Information;
    case support::UserPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case support::UserPrompts::Icon::Error:
        return QMessageBox::Critical;
    case support::UserPrompts::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

DialogPrompts::DialogPrompts() {
    support::setPrompts(this);
}

DialogPrompts::~DialogPrompts() {
    support::setPrompts(nullptr);
}

void DialogPrompts::message(const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

support::UserPrompts::Answer DialogPrompts::ask(const QString& caption, const QString& text,
                                                Icon icon, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(boxIcon(icon), caption, text, buttons, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::No;
    }
}

QString DialogPrompts::chooseOpenFile(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString DialogPrompts::chooseSaveFile(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

} // namespace app
