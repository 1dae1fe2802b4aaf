#include "app/code_page.h"
#include "discovery/code_page.h"

// The system's conversion gives its own best fit.
QByteArray TextToOctets(const QString& text) {
    return QByteArray::fromStdString(TextToCodePage(text.toStdU16String()));
}
