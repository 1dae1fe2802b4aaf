/*
 * Translates Linux errno values and getaddrinfo EAI codes into the Windows Sockets numbers the
 * transport reports, and gives French texts for those numbers. One table pairs each Windows code
 * with its errno and its text, and serves both directions: SocketErrorFromErrno searches it by
 * errno, SocketErrorText by code. A smaller table maps further errno values onto codes; EPERM and
 * ENFILE reuse codes that have a text, while ENOMEM's code 8 has none. Lookup failures go through
 * their own switch, since EAI codes are a numbering of their own.
 */
#include "transport/socket_error.h"

#include <netdb.h>

#include <cerrno>
#include <cstdio>

namespace {

// Each Code and each Errno appears in only one row, so a search in either direction finds at most
// one match.
struct TSocketErrorRow {
    int Code;   // Windows Sockets code
    int Errno;  // the Linux errno of the same meaning
    const char* Text;
};

// Linux numbers its errno values differently from BSD, so the correspondence goes by name.
constexpr TSocketErrorRow kSocketErrors[] = {
    {10004, EINTR, "Appel système interrompu."},
    {10009, EBADF, "Nombre de fichiers incorrect."},
    {10013, EACCES, "Accès refusé."},
    {10014, EFAULT, "Erreur de tampon."},
    {10022, EINVAL, "Argument non valide."},
    {10024, EMFILE, "Trop de fichiers ouverts."},
    {10035, EWOULDBLOCK, "L'opération risquerait de bloquer."},
    {10036, EINPROGRESS, "Opération maintenant en cours."},
    {10037, EALREADY, "Opération déjà en cours."},
    {10038, ENOTSOCK, "Opération socket sur cible non-socket."},
    {10039, EDESTADDRREQ, "Adresse de destination demandée."},
    {10040, EMSGSIZE, "Message trop long."},
    {10041, EPROTOTYPE, "Type de protocole inapproprié pour le socket."},
    {10042, ENOPROTOOPT, "Option de protocole incorrecte."},
    {10043, EPROTONOSUPPORT, "Protocole non supporté."},
    {10044, ESOCKTNOSUPPORT, "Type de socket non supporté."},
    {10045, EOPNOTSUPP, "Opération non supportée sur un socket."},
    {10046, EPFNOSUPPORT, "Famille de protocole non supportée."},
    {10047, EAFNOSUPPORT, "Famille d'adresse non supportée par la famille de protocole."},
    {10048, EADDRINUSE, "Adresse déjà utilisée."},
    {10049, EADDRNOTAVAIL, "Impossible d'assigner l'adresse demandée."},
    {10050, ENETDOWN, "Le réseau est arrêté."},
    {10051, ENETUNREACH, "Le réseau est inaccessible."},
    {10052, ENETRESET, "Connexion interrompue ou réinitialisée par le réseau."},
    {10053, ECONNABORTED, "Le logiciel a provoqué l'interruption de la connexion."},
    {10054, ECONNRESET, "Connexion réinitialisée par l'homologue (peer)."},
    {10055, ENOBUFS, "Aucun espace tampon disponible."},
    {10056, EISCONN, "Le socket est déjà connecté."},
    {10057, ENOTCONN, "Le socket n'est pas connecté."},
    {10058, ESHUTDOWN, "Envoi ou réception impossible après la fermeture du socket."},
    {10059, ETOOMANYREFS, "Références trop nombreuses, attribution impossible."},
    {10060, ETIMEDOUT, "Délai de connexion dépassé."},
    {10061, ECONNREFUSED, "Connexion refusée."},
    {10062, ELOOP, "Trop de niveaux de liens symboliques."},
    {10063, ENAMETOOLONG, "Nom de fichier trop long."},
    {10064, EHOSTDOWN, "Hôte arrêté."},
    {10065, EHOSTUNREACH, "Pas de route vers l'hôte."},
    {10066, ENOTEMPTY, "Répertoire non vide"},
};

// Linux errno values outside the table that still have a Windows code of the same meaning.
struct TErrnoAlias {
    int Errno;
    int Code;
};
// Kept apart from the main table so that these errno values get a code without adding a second
// text for the same code.
constexpr TErrnoAlias kErrnoAliases[] = {
    {EPERM, 10013},  // a firewall rule refusing a datagram: access denied
    {ENFILE, 10024},
    {ENOMEM, 8},  // ERROR_NOT_ENOUGH_MEMORY, as for a lookup out of memory
};

}  // namespace

// The main table is searched first, then the aliases. An errno in neither, such as EPIPE, comes
// back as its own number, which then sits among the Windows codes without meaning one of them.
int SocketErrorFromErrno(int errnoValue) {
    for (const TSocketErrorRow& row : kSocketErrors) {
        if (row.Errno == errnoValue) {
            return row.Code;
        }
    }
    for (const TErrnoAlias& alias : kErrnoAliases) {
        if (alias.Errno == errnoValue) {
            return alias.Code;
        }
    }
    return errnoValue;
}

// EAI_ADDRFAMILY yields 0, so a host with no address of the asked family is reported as no error.
// Any EAI value not listed passes unchanged.
int LookupErrorToSocketError(int eaiCode) {
    switch (eaiCode) {
        case EAI_ADDRFAMILY:
            return 0;
        case EAI_AGAIN:
            return 11002;
        case EAI_BADFLAGS:
            return 10022;
        case EAI_FAIL:
            return 11003;
        case EAI_FAMILY:
            return 10047;
        case EAI_MEMORY:
            return 8;
        case EAI_NODATA:
            return 11004;
        case EAI_NONAME:
            return Id_WSAHOST_NOT_FOUND;
        case EAI_SERVICE:
            return 10109;
        case EAI_SOCKTYPE:
            return 10044;
        case EAI_SYSTEM:
            return Id_LookupSystemError;
        default:
            return eaiCode;
    }
}

// Searches only the main table, so code 8, the lookup codes and any unknown number all give the
// empty text.
std::string SocketErrorText(int code) {
    for (const TSocketErrorRow& row : kSocketErrors) {
        if (row.Code == code) {
            return row.Text;
        }
    }
    return {};
}

// For code 10040 and the text "Message trop long.", the result is "Erreur de socket n°
// 10040\r\nMessage trop long."; the 64-byte head easily holds any int.
std::string FormatSocketErrorMessage(int code, const std::string& text) {
    char head[64];
    std::snprintf(head, sizeof head, "Erreur de socket n° %d\r\n", code);
    return head + text;
}
