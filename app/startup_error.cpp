/*
 * Builds the startup error text with the executable's file name, turns its CRLF line ends into LF
 * and shows it in a blocking critical message box.
 */
#include "app/startup_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "discovery/window_messages.h"

void ShowStartupError(const std::exception& e) {
    const std::string moduleName =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    QString text = QString::fromStdString(StartupErrorText(e, moduleName));
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kStartupErrorTitle),
                    text.replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::Ok);
    box.exec();
}
