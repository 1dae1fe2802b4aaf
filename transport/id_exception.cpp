/*
 * Gives each transport exception its French message. Most messages are fixed; the port-range
 * messages are formatted by one shared helper, and the bind failure appends the message of the
 * socket error that caused it.
 */
#include "transport/id_exception.h"

#include <cstdio>

namespace {

// The format must take exactly two %d; snprintf truncates anything past 128 bytes, though a range
// such as 1024 - 65535 fits with room to spare.
std::string FormatPortRange(const char* format, int portMin, int portMax) {
    char message[128];
    std::snprintf(message, sizeof message, format, portMin, portMax);
    return message;
}

}  // namespace

EIdPackageSizeTooBig::EIdPackageSizeTooBig()
    : EIdSocketHandleError("Taille de package trop élevée.") {}

EIdNotAllBytesSent::EIdNotAllBytesSent()
    : EIdSocketHandleError("Tous les octets n'ont pas été envoyés.") {}

// The cause's text follows the bind text on a new line, and its Windows Sockets code is kept for
// LastError.
EIdCouldNotBindSocket::EIdCouldNotBindSocket(const EIdSocketError& cause)
    : EIdSocketHandleError("Impossible de lier le socket.\r\n" + cause.Message()),
      FLastError(cause.LastError()) {}

EIdCanNotBindPortInRange::EIdCanNotBindPortInRange(int portMin, int portMax)
    : EIdSocketHandleError(FormatPortRange("Liaison impossible dans l'étendue du port (%d - %d)",
                                           portMin, portMax)) {}

EIdInvalidPortRange::EIdInvalidPortRange(int portMin, int portMax)
    : EIdSocketHandleError(
          FormatPortRange("Etendue du port non valide (%d - %d)", portMin, portMax)) {}

EIdCannotSetIPVersionWhenConnected::EIdCannotSetIPVersionWhenConnected()
    : EIdSocketHandleError("Impossible de changer IPVersion en cours de connexion") {}

EIdStackSetSizeExceeded::EIdStackSetSizeExceeded() : EIdStackError("Taille d'ensemble dépassée.") {}

EIdIPVersionUnsupported::EIdIPVersionUnsupported()
    : EIdStackError("La famille IPVersion / Adresse demandée n'est pas supportée.") {}
