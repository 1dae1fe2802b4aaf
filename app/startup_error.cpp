#include "app/startup_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <typeinfo>

#include "app/image_address.h"
#include "transport/exception.h"
#include "transport/type_names.h"

namespace {

constexpr int kAddressDigits = 2 * sizeof(void*);

QString ClassName(const std::exception& e) {
    return QString::fromStdString(ReadableTypeName(typeid(e)));
}

}  // namespace

QString StartupErrorText(const QString& className, const QString& moduleName,
                         std::uintptr_t address, const QString& message) {
    const bool addDot = !message.isEmpty() && !message.endsWith(QLatin1Char('.'));
    return QStringLiteral("Exception %1 dans le module %2 en %3.\r\n%4%5\r\n")
        .arg(className, moduleName,
             QStringLiteral("%1").arg(address, kAddressDigits, 16, QLatin1Char('0')).toUpper(),
             message, addDot ? QStringLiteral(".") : QString());
}

QString StartupErrorText(const std::exception& e) {
    const auto* own = dynamic_cast<const EException*>(&e);
    return StartupErrorText(ClassName(e),
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                            ImageRelativeAddress(own != nullptr ? own->RaiseAddress() : nullptr),
                            QString::fromStdString(e.what()));
}

void ShowStartupError(const std::exception& e) {
    QString text = StartupErrorText(e);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kStartupErrorTitle),
                    text.replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::Ok);
    box.exec();
}
